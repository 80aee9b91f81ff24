/*
 * Turns a label's text and style into runs and caches them. The inputs are public fields that
 * change without notice, so each call compares them with copies kept from the last parse.
 */
#include "engine/ui/Text.h"

namespace soccer {

TextStyle Text::BaseStyle() const {
  return TextStyle{color, fontSize, fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldAndItalic,
                   fontStyle == FontStyle::Italic || fontStyle == FontStyle::BoldAndItalic};
}

// The reference is to the cache itself: a later call after a change rewrites the runs behind it.
const std::vector<TextRun>& Text::Runs() const {
  const TextStyle base = BaseStyle();
  if (parsed_ && parsedText_ == text && parsedStyle_ == base && parsedRich_ == richText) return runs_;
  if (richText) {
    runs_ = RichText::Parse(text, base);
  } else {
    runs_.clear();
    if (!text.empty()) runs_.push_back(TextRun{text, base});
  }
  parsedText_ = text;
  parsedStyle_ = base;
  parsedRich_ = richText;
  parsed_ = true;
  return runs_;
}

std::string Text::PlainText() const {
  std::string out;
  for (const TextRun& run : Runs()) out += run.text;
  return out;
}

}  // namespace soccer
