#pragma once

#include "engine/core/Component.h"

namespace soccer {

class Image;
class Text;

// A dark panel behind a notice while it says something, grown to its lines:
// white text straight on sunny grass is hard to read, and an empty panel
// would sit in the middle of play for nothing.
class NoticeBacking : public Component {
 public:
  const Text* text = nullptr;
  Image* backing = nullptr;
  float padding = 16.0f;      // canvas units around the lines
  float lineSpacing = 1.25f;  // line height over font size

  // The panel's height for the text as it reads now; 0 when it says nothing.
  float HeightFor() const;

 protected:
  void LateUpdate() override;
};

}  // namespace soccer
