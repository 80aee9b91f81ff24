/*
 * Splits tagged text into runs of one style each. The parser tries each bracketed stretch as a
 * tag: ParseTag judges it alone, then the loop in RichText::Parse decides whether a closing tag
 * has anything open to close. Other bytes gather in a buffer, which goes out as a run when a tag
 * takes effect or the input ends. Whatever fails either test stays in the text.
 */
#include "client/RichText.h"

#include <charconv>
#include <optional>

namespace soccer {

namespace {

std::optional<Color> NamedColor(std::string_view name) {
  struct Entry {
    std::string_view name;
    Color color;
  };
  static constexpr Entry kNames[] = {
      {"red", {1, 0, 0, 1}},       {"green", {0, 0.5f, 0, 1}},    {"blue", {0, 0, 1, 1}},
      {"white", {1, 1, 1, 1}},     {"black", {0, 0, 0, 1}},       {"yellow", {1, 1, 0, 1}},
      {"orange", {1, 0.65f, 0, 1}}, {"cyan", {0, 1, 1, 1}},       {"magenta", {1, 0, 1, 1}},
      {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}}, {"lime", {0, 1, 0, 1}},
      {"purple", {0.5f, 0, 0.5f, 1}}};
  for (const Entry& e : kNames)
    if (e.name == name) return e.color;
  return std::nullopt;
}

std::string_view Unquote(std::string_view v) {
  // The length check keeps a lone quote from counting as both ends.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

struct Style {
  Color color;
  float size;
  bool bold;
  bool italic;
};

enum class TagKind { Color, Bold, Italic, Size };

// One parsed tag: opening (with the style it sets) or closing.
struct Tag {
  TagKind kind;
  bool closing;
  Color color;
  float size = 0.0f;
};

std::optional<Tag> ParseTag(std::string_view body, float currentSize) {
  if (body.empty()) return std::nullopt;
  const bool closing = body.front() == '/';
  if (closing) body.remove_prefix(1);
  const size_t eq = body.find('=');
  const std::string_view name = body.substr(0, eq);
  // Without '=' the value is empty, which matches no colour name and no number, so an opening
  // color or size tag without a value is rejected.
  const std::string_view value = eq == std::string_view::npos ? std::string_view() : Unquote(body.substr(eq + 1));
  Tag tag{TagKind::Bold, closing, {}};
  if (name == "b" || name == "i") {
    if (eq != std::string_view::npos) return std::nullopt;
    tag.kind = name == "b" ? TagKind::Bold : TagKind::Italic;
    return tag;
  }
  if (name == "color") {
    tag.kind = TagKind::Color;
    if (closing) return eq == std::string_view::npos ? std::optional<Tag>(tag) : std::nullopt;
    std::optional<Color> c = value.starts_with('#') ? Color::ParseHtml(value) : NamedColor(value);
    if (!c) return std::nullopt;
    tag.color = *c;
    return tag;
  }
  if (name == "size") {
    tag.kind = TagKind::Size;
    if (closing) return eq == std::string_view::npos ? std::optional<Tag>(tag) : std::nullopt;
    const bool percent = value.ends_with('%');
    const std::string_view digits = percent ? value.substr(0, value.size() - 1) : value;
    float v = 0.0f;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    // The whole value must be a number, so "20px" fails, and the negated comparison also turns
    // away NaN. The limit of 1000 applies to the number as written, before a percentage is worked
    // out.
    if (ec != std::errc() || end != digits.data() + digits.size() || !(v > 0.0f) || v > 1000.0f)
      return std::nullopt;
    // Percentages build on the size in force: 50% within size 40 gives 20, and another 50% inside
    // that gives 10.
    tag.size = percent ? currentSize * v / 100.0f : v;
    return tag;
  }
  return std::nullopt;
}

}  // namespace

std::vector<TextRun> RichText::Parse(std::string_view text, const Color& color, float size) {
  std::vector<TextRun> runs;
  // An opening color or size tag saves the whole style before it, but its closing tag takes back
  // only the colour or only the size. Tags may therefore overlap: closing a color tag leaves a
  // size opened inside it in force.
  std::vector<Style> colorStack, sizeStack;
  // Depths rather than flags: after two opening b tags, the first closing one leaves the text
  // bold.
  int bold = 0, italic = 0;
  Style style{color, size, false, false};
  std::string pending;

  auto flush = [&] {
    if (pending.empty()) return;
    runs.push_back({std::move(pending), style.color, style.size, style.bold, style.italic});
    // A moved-from string has an unspecified value, so it is cleared before reuse.
    pending.clear();
  };

  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '<') {
      const size_t close = text.find('>', i + 1);
      if (close != std::string_view::npos) {
        if (auto tag = ParseTag(text.substr(i + 1, close - i - 1), style.size)) {
          // A closing tag with nothing open is shown as typed.
          bool applies = true;
          Style next = style;
          switch (tag->kind) {
            case TagKind::Color:
              if (tag->closing) {
                applies = !colorStack.empty();
                if (applies) next.color = colorStack.back().color, colorStack.pop_back();
              } else {
                colorStack.push_back(style);
                next.color = tag->color;
              }
              break;
            case TagKind::Size:
              if (tag->closing) {
                applies = !sizeStack.empty();
                if (applies) next.size = sizeStack.back().size, sizeStack.pop_back();
              } else {
                sizeStack.push_back(style);
                next.size = tag->size;
              }
              break;
            case TagKind::Bold:
              applies = !tag->closing || bold > 0;
              if (applies) bold += tag->closing ? -1 : 1;
              next.bold = bold > 0;
              break;
            case TagKind::Italic:
              applies = !tag->closing || italic > 0;
              if (applies) italic += tag->closing ? -1 : 1;
              next.italic = italic > 0;
              break;
          }
          if (applies) {
            // The gathered text belongs to the old style, so it must go out before the style
            // changes.
            flush();
            style = next;
            i = close + 1;
            continue;
          }
        }
      }
    }
    // Only one byte is taken even when a tag was refused, so the rest is scanned again: a stray
    // '<' right before a valid tag stays visible and the tag still works.
    pending.push_back(text[i]);
    ++i;
  }
  flush();
  return runs;
}

std::string RichText::Strip(std::string_view text) {
  std::string out;
  for (const TextRun& run : Parse(text, Color::White(), 1.0f)) out += run.text;
  return out;
}

}  // namespace soccer
