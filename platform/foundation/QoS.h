#pragma once

namespace fnd {

// Quality of service of queues and operation queues; higher classes are served first.
enum class QoS { userInteractive, userInitiated, default_, utility, background, unspecified };

}  // namespace fnd
