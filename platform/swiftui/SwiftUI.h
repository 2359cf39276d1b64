#pragma once

// Everything a view file uses.
#include "platform/swiftui/AnyView.h"
#include "platform/swiftui/Context.h"
#include "platform/swiftui/Controls.h"
#include "platform/swiftui/GeometryReader.h"
#include "platform/swiftui/Gestures.h"
#include "platform/swiftui/List.h"
#include "platform/swiftui/Graph.h"
#include "platform/swiftui/HostingController.h"
#include "platform/swiftui/Modifiers.h"
#include "platform/swiftui/Presentation.h"
#include "platform/swiftui/Representable.h"
#include "platform/swiftui/SafeArea.h"
#include "platform/swiftui/ScrollView.h"
#include "platform/swiftui/Shapes.h"
#include "platform/swiftui/Stacks.h"
#include "platform/swiftui/Text.h"
