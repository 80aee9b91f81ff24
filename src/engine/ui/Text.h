#pragma once

#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/RichText.h"

namespace soccer {

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

// A label. With richText on, colour, bold, italic and size tags in `text`
// style parts of it (see RichText); the client draws Runs() in order,
// wrapping inside the element's rectangle.
class Text : public Graphic {
 public:
  std::string text;
  int fontSize = 14;
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool richText = true;
  bool outline = false;  // a dark rim, for text laid straight over the pitch

  // The styled runs of the current text; parsed again only after it changed.
  const std::vector<TextRun>& Runs() const;
  // What a reader sees: the text without the tags that count.
  std::string PlainText() const;

 private:
  TextStyle BaseStyle() const;

  mutable std::vector<TextRun> runs_;
  mutable std::string parsedText_;
  mutable TextStyle parsedStyle_;
  mutable bool parsedRich_ = false;
  mutable bool parsed_ = false;
};

}  // namespace soccer
