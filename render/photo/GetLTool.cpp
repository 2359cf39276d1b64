/*
 * Builds one set of tool descriptors per catalogue and groups them into the lists of the tool
 * strip. The constructor fills one member per tool through tool(), and the list methods return
 * vectors that share those descriptors. A descriptor reached through a list is therefore the same
 * object as the member's, and it outlives the catalogue while a list still holds it.
 */
#include "render/photo/GetLTool.h"

namespace mirvok {
namespace {

// The icon is looked up by name here, so building a catalogue costs one image lookup per tool.
std::shared_ptr<LTool> tool(const char* id, const char* shortName, const char* longName,
                            const char* icon) {
  auto t = std::make_shared<LTool>();
  t->id = id;
  t->shortName = shortName;
  t->longName = longName;
  t->icon = ui::Image::named(icon);
  return t;
}

}  // namespace

// Ids and labels are separate: the id "Adjust" shows as "Crop" and "Dust" as "Archive", so a label
// can't stand in for an id. The long name differs from the short one only for the five textures.
// The initialisers follow the members' declaration order, which is the order C++ runs them in.
GetLTool::GetLTool()
    : brightness(tool("Brightness", "Exposure", "Exposure", "icon-BRIGHTNESS")),
      contrast(tool("Contrast", "Contrast", "Contrast", "icon-CONTRAST")),
      temperature(tool("Temperature", "White Balance", "White Balance", "icon-wb")),
      colorTone(tool("colortone", "Color Tone", "Color Tone", "icon-colortones")),
      skintone(tool("Skin tone", "Skin Tone", "Skin Tone", "icon-SKIN")),
      shadows(tool("Shadows", "Shadows", "Shadows", "icon-SHADOWS")),
      highlights(tool("Highlights", "Highlights", "Highlights", "icon-HIGHLIGHTS")),
      saturation(tool("Saturation", "Saturation", "Saturation", "icon-SATURATION")),
      vibrance(tool("vibrance", "Vibrance", "Vibrance", "icon-VIBRANCE")),
      hsl(tool("hsl", "HSL", "HSL", "icon-HSL")),
      grain(tool("Grain", "Grain", "Grain", "icon-GRAIN")),
      filmBlur(tool("filmBlur", "Film Blur", "Film Blur", "icon-filmblur")),
      hazy(tool("hazy", "Hazy", "Hazy", "icon-HAZY")),
      vignette(tool("vignette", "Vignette", "Vignette", "icon-VIGNETTE")),
      motion(tool("Motion", "Motion Blur", "Motion Blur", "icon-MOTION")),
      OOF(tool("OOF", "No-Focus", "No-Focus", "icon-FOCUS")),
      smear(tool("Smear", "Vintage Glow", "Vintage Glow", "icon-SMEAR")),
      halation(tool("Halation", "Halation", "Halation", "icon-HALATION")),
      shoulder(tool("Shoulder", "Shoulder", "Shoulder", "icon-SHOULDER")),
      loRes(tool("Lo-res", "Low-Res", "Low-Res", "icon-LOWRES")),
      cromatic(tool("cromatic", "Chromatic", "Chromatic", "icon-CHROMATICS")),
      sharpen(tool("Sharpen", "Sharpen", "Sharpen", "icon-SHARPEN")),
      adjust(tool("Adjust", "Crop", "Crop", "icon-ADJUST")),
      paper(tool("Paper", "Paper", "Paper Texture", "icon-PAPER")),
      light(tool("Light", "Light", "Light Texture", "icon-LIGHT")),
      digital(tool("Digital", "Digital", "Digital Texture", "icon-DIGITAL")),
      dust(tool("Dust", "Archive", "Archive Texture", "icon-ARCHIVE")),
      edge(tool("Edge", "Edges", "Edge Texture", "icon-EDGES")) {}

// The order written here is the order of the returned list, crop first. hazy is in none of the
// three lists and is reached only through its member.
std::vector<std::shared_ptr<LTool>> GetLTool::basics() const {
  return {adjust,     brightness, contrast, temperature, skintone, shadows,
          highlights, saturation, vibrance, hsl,         sharpen};
}

std::vector<std::shared_ptr<LTool>> GetLTool::effects() const {
  return {grain, colorTone, filmBlur, vignette, motion,  OOF,
          smear, halation,  shoulder, loRes,    cromatic};
}

std::vector<std::shared_ptr<LTool>> GetLTool::textures() const {
  return {edge, paper, dust, light, digital};
}

}  // namespace mirvok
