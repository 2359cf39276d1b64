#include "render/photo/Texture.h"

#include <algorithm>

namespace mirvok {

const std::vector<Texture>& Texture::lightTextures() {
  static const std::vector<Texture> rows{
      {0, "NONE", "", ""},
      {1, "Classic", "texture-light-classic", "CIScreenBlendMode"},
      {2, "Flare", "texture-light-flare", "CIScreenBlendMode"},
      {3, "Mess", "texture-light-mess", "CIScreenBlendMode"},
      {4, "Haze", "texture-light-haze", "CIScreenBlendMode"},
      {5, "Luster", "texture-light-luster", "CIScreenBlendMode"},
      {6, "Aura", "texture-light-aura", "CIScreenBlendMode"},
      {7, "Lumen I", "texture-light-lumen", "CIScreenBlendMode"},
      {11, "Lumen II", "texture-light-lumen2", "CIScreenBlendMode"},
      {8, "Ember", "texture-light-ember", "CIScreenBlendMode"},
      {9, "Haloid I", "texture-light-haloid", "CIScreenBlendMode"},
      {10, "Haloid II", "texture-light-haloid2", "CIScreenBlendMode"},
      {12, "Streak", "texture-light-streak", "CIScreenBlendMode"},
  };
  return rows;
}

const std::vector<Texture>& Texture::digitalTextures() {
  static const std::vector<Texture> rows{
      {0, "NONE", "", ""},
      {1, "Moiré", "texture-digital-moiré", "CIOverlayBlendMode"},
      {2, "VHS", "texture-digital-vhs", "CIOverlayBlendMode"},
      {3, "Pixels", "texture-digital-pixels", "CIOverlayBlendMode"},
      {4, "Noise I", "texture-digital-noise", "CIOverlayBlendMode"},
      {10, "Noise II", "texture-digital-noise2", "CISoftLightBlendMode"},
      {5, "Spectrum", "texture-digital-spectrum", "CIOverlayBlendMode"},
      {6, "Screen", "texture-digital-screen", "CIMultiplyBlendMode"},
      {7, "Chroma", "texture-digital-chroma", "CIScreenBlendMode"},
      {8, "Gridex", "texture-digital-gridex", "CISoftLightBlendMode"},
      {9, "Spectra", "texture-digital-spectra", "CIScreenBlendMode"},
  };
  return rows;
}

const std::vector<Texture>& Texture::edgeTextures() {
  static const std::vector<Texture> rows{
      {0, "NONE", "", ""},
      {28, "Proof I", "texture-edges-proof", "CISourceOverCompositing", true},
      {29, "Proof II", "texture-edges-proof2", "CISourceOverCompositing", true},
      {1, "Contact", "texture-edges-contact", "CISourceOverCompositing", true},
      {2, "Gate", "texture-edges-gate", "CISourceOverCompositing", true},
      {3, "Lines", "texture-edges-lines-white", "CISourceOverCompositing"},
      {4, "Margin I", "texture-edges-margin", "CISourceOverCompositing", true},
      {27, "Margin II", "texture-edges-margin2", "CISourceOverCompositing", true},
      {5, "Cut", "texture-edges-cut", "CISourceOverCompositing", true},
      {6, "Faint", "texture-edges-faint", "CISourceOverCompositing"},
      {7, "Trim I", "texture-edges-trim", "CISourceOverCompositing", true},
      {8, "Trim II", "texture-edges-trim2", "CISourceOverCompositing", true},
      {9, "Pola I", "texture-edges-pola", "CISourceOverCompositing", true},
      {10, "Pola II", "texture-edges-pola2", "CISourceOverCompositing", true},
      {24, "Pola III", "texture-edges-pola3", "CISourceOverCompositing", true},
      {11, "Mark", "texture-edges-mark", "CISourceOverCompositing", true},
      {12, "Frame I", "edges-minimal-I", "CISourceOverCompositing", true},
      {30, "Frame II", "texture-edges-frame2", "CISourceOverCompositing", true},
      {13, "Cell", "edges-minimal-II", "CISourceOverCompositing", true},
      {14, "Birk", "edges-minimal-III", "CISourceOverCompositing"},
      {15, "Decay I", "edges-decay", "CISourceOverCompositing"},
      {18, "Decay II", "texture-edges-decay2", "CISourceOverCompositing"},
      {16, "Artex", "texture-edges-artex", "CISourceOverCompositing"},
      {17, "Colorlab", "texture-edges-colorlab", "CISourceOverCompositing"},
      {19, "Deco I", "texture-edges-deco", "CISourceOverCompositing", true},
      {20, "Deco II", "texture-edges-deco2", "CISourceOverCompositing"},
      {22, "Monroe", "texture-edges-monroe", "CISourceOverCompositing"},
      {23, "Oxide", "texture-edges-oxide", "CISourceOverCompositing", true},
      {25, "Rebate", "texture-edges-rebate", "CISourceOverCompositing", true},
      {26, "Stock", "texture-edges-stock", "CISourceOverCompositing", true},
  };
  return rows;
}

const std::vector<Texture>& Texture::paperTextures() {
  static const std::vector<Texture> rows{
      {0, "NONE", "", ""},
      {1, "Art", "texture-paper-art", "CIOverlayBlendMode"},
      {2, "Mag", "texture-paper-mag", "CIOverlayBlendMode"},
      {3, "Scan I", "texture-paper-scan", "CIOverlayBlendMode"},
      {10, "Scan II", "texture-paper-scan2", "CIOverlayBlendMode"},
      {4, "Bristol", "texture-paper-bristol", "CISoftLightBlendMode"},
      {5, "Atelier", "texture-paper-atelier", "CIOverlayBlendMode"},
      {6, "Rag", "texture-paper-rag", "CIOverlayBlendMode"},
      {7, "Copy", "texture-paper-copy", "CIScreenBlendMode"},
      {8, "Ivory", "texture-paper-ivory", "CIOverlayBlendMode"},
      {9, "Raster I", "texture-paper-raster", "CIOverlayBlendMode"},
      {11, "Raster II", "texture-paper-raster2", "CIMultiplyBlendMode"},
      {12, "Raster III", "texture-paper-raster3", "CIScreenBlendMode"},
  };
  return rows;
}

const std::vector<Texture>& Texture::dustTextures() {
  static const std::vector<Texture> rows{
      {0, "NONE", "", ""},
      {1, "Patina", "texture-dust-patina", "CIScreenBlendMode"},
      {2, "Scratches", "texture-dust-scratches", "CIScreenBlendMode"},
      {3, "Faded", "texture-dust-faded", "CIScreenBlendMode"},
      {4, "Dust I", "texture-dust-dust", "CIScreenBlendMode"},
      {7, "Dust II", "texture-dust-dust2", "CIScreenBlendMode"},
      {11, "Dust III", "texture-dust-dust3", "CIMultiplyBlendMode"},
      {5, "Frayed", "texture-dust-frayed", "CIScreenBlendMode"},
      {6, "Transfer", "texture-dust-transfer", "CIScreenBlendMode"},
      {8, "Proven", "texture-dust-proven", "CIScreenBlendMode"},
      {9, "Fold I", "texture-dust-fold", "CIOverlayBlendMode"},
      {10, "Fold II", "texture-dust-fold2", "CIOverlayBlendMode"},
  };
  return rows;
}
std::optional<Texture> Texture::find(int64_t id, const std::vector<Texture>& in) {
  auto it = std::find_if(in.begin(), in.end(), [&](const Texture& t) { return t.id == id; });
  if (it == in.end()) return std::nullopt;
  return *it;
}

int64_t Texture::index(int64_t ofID, const std::vector<Texture>& in) {
  auto it = std::find_if(in.begin(), in.end(), [&](const Texture& t) { return t.id == ofID; });
  return it == in.end() ? 0 : int64_t(it - in.begin());
}

}  // namespace mirvok
