/*
 * Turns text with colour, bold, italic and size tags into runs of uniformly styled text. Tokenize
 * splits the input into literals and well-formed tags, Match marks the tags that pair up, and
 * Parse walks the tokens with a stack of styles. Anything that is not a valid, paired tag comes
 * out as ordinary text, so no input is refused. Strip runs the same steps and keeps just the text.
 */
#include "engine/ui/RichText.h"

#include <array>
#include <charconv>
#include <optional>
#include <utility>

namespace soccer {

namespace {

enum class TagName { Color, Bold, Italic, Size };

// `source` is a view into the parsed text, which must outlive the tokens. It is kept for tags too,
// so an unmatched one can be printed as written.
struct Token {
  enum Kind { Literal, Open, Close } kind = Literal;
  std::string_view source;  // the literal text, or the whole tag
  TagName name = TagName::Bold;
  Color color;
  int size = 0;
  bool matched = false;
};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// The colour names rich text has always accepted.
std::optional<Color> NamedColor(std::string_view name) {
  struct Named {
    std::string_view name;
    const char* hex;
  };
  static constexpr std::array<Named, 22> kNames = {{
      {"aqua", "#00FFFF"},    {"black", "#000000"},  {"blue", "#0000FF"},     {"brown", "#A52A2A"},
      {"cyan", "#00FFFF"},    {"darkblue", "#0000A0"}, {"fuchsia", "#FF00FF"}, {"green", "#008000"},
      {"grey", "#808080"},    {"gray", "#808080"},   {"lightblue", "#ADD8E6"}, {"lime", "#00FF00"},
      {"magenta", "#FF00FF"}, {"maroon", "#800000"}, {"navy", "#000080"},     {"olive", "#808000"},
      {"orange", "#FFA500"},  {"purple", "#800080"}, {"red", "#FF0000"},      {"silver", "#C0C0C0"},
      {"white", "#FFFFFF"},   {"yellow", "#FFFF00"},
  }};
  for (const Named& n : kNames)
    if (EqualsIgnoreCase(n.name, name)) return Color::ParseHtml(n.hex);
  return std::nullopt;
}

std::string_view Unquote(std::string_view v) {
  // Removes one pair of equal quotes; a lone or mismatched quote stays and makes the value invalid
  // later.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

// body is what stands between '<' and '>'. Fills the token's tag fields.
bool ParseTag(std::string_view body, Token& t) {
  const bool closing = !body.empty() && body.front() == '/';
  if (closing) body.remove_prefix(1);
  const size_t eq = body.find('=');
  // Without '=' the position is npos and substr returns the whole body as the name.
  const std::string_view name = body.substr(0, eq);
  const bool hasValue = eq != std::string_view::npos;
  if (closing && hasValue) return false;
  // Written before the tag is known to be valid, so after a false result the token must not be
  // used.
  t.kind = closing ? Token::Close : Token::Open;

  if (EqualsIgnoreCase(name, "b") || EqualsIgnoreCase(name, "i")) {
    if (hasValue) return false;
    t.name = EqualsIgnoreCase(name, "b") ? TagName::Bold : TagName::Italic;
    return true;
  }
  if (EqualsIgnoreCase(name, "color")) {
    t.name = TagName::Color;
    if (closing) return true;
    if (!hasValue) return false;
    const std::string_view value = Unquote(body.substr(eq + 1));
    // Hex colours need their '#'; without it the value is looked up as a name.
    std::optional<Color> c = value.starts_with('#') ? Color::ParseHtml(value) : NamedColor(value);
    if (!c) return false;
    t.color = *c;
    return true;
  }
  if (EqualsIgnoreCase(name, "size")) {
    t.name = TagName::Size;
    if (closing) return true;
    if (!hasValue) return false;
    const std::string_view value = Unquote(body.substr(eq + 1));
    int size = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), size);
    // from_chars stops at the first character that is no digit, so "12px" is refused by the end
    // check and an empty value by the error code.
    if (ec != std::errc() || end != value.data() + value.size()) return false;
    if (size < 1 || size > RichText::kMaxSize) return false;
    t.size = size;
    return true;
  }
  return false;
}

std::vector<Token> Tokenize(std::string_view text) {
  // A tag longer than this is not markup ("<" typed in a chat line).
  constexpr size_t kMaxTag = 64;
  std::vector<Token> tokens;
  size_t literalStart = 0;
  // Emits the plain text gathered since the last tag, and nothing when two tags touch.
  const auto flushLiteral = [&](size_t end) {
    if (end > literalStart) tokens.push_back(Token{Token::Literal, text.substr(literalStart, end - literalStart)});
  };
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '<') {
      ++i;
      continue;
    }
    // Stopping at '<' as well lets a stray one stay text: in "a < b <b>x</b>" the first '<' meets
    // another before any '>', and the scan goes on to the real tag.
    const size_t close = text.find_first_of("<>", i + 1);
    if (close == std::string_view::npos || text[close] != '>' || close - i > kMaxTag) {
      ++i;
      continue;
    }
    Token tag;
    if (!ParseTag(text.substr(i + 1, close - i - 1), tag)) {
      // literalStart is left alone, so the rejected '<' stays part of the pending literal.
      ++i;
      continue;
    }
    // The text before the tag has to be emitted first to keep the tokens in source order.
    flushLiteral(i);
    tag.source = text.substr(i, close - i + 1);
    tokens.push_back(tag);
    i = close + 1;
    literalStart = i;
  }
  flushLiteral(text.size());
  return tokens;
}

// Pairs each closing tag with the nearest open tag of its name; open tags
// skipped over by that pairing, and closers with no partner, stay unmatched.
void Match(std::vector<Token>& tokens) {
  std::vector<size_t> open;
  for (size_t i = 0; i < tokens.size(); ++i) {
    Token& t = tokens[i];
    if (t.kind == Token::Open) {
      open.push_back(i);
    } else if (t.kind == Token::Close) {
      // Searches from the innermost open tag outwards; testing before the decrement keeps the
      // unsigned index from being used below 0.
      for (size_t depth = open.size(); depth-- > 0;) {
        if (tokens[open[depth]].name != t.name) continue;
        tokens[open[depth]].matched = true;
        t.matched = true;
        // Drops the partner and everything opened after it. In "<b><i>x</b>y</i>" the </b>
        // discards the <i>, so </i> finds no partner: the result is "<i>x" in bold, then "y</i>"
        // in the base style.
        open.resize(depth);
        break;
      }
    }
  }
}

}  // namespace

std::vector<TextRun> RichText::Parse(std::string_view text, const TextStyle& base) {
  std::vector<Token> tokens = Tokenize(text);
  Match(tokens);

  std::vector<TextRun> runs;
  // The base style stays at the bottom, because matched openers and closers push and pop in equal
  // number.
  std::vector<TextStyle> styles{base};
  const auto append = [&](std::string_view piece) {
    if (piece.empty()) return;
    // Joins neighbours of equal style, so an unmatched tag and the text around it form a single
    // run.
    if (!runs.empty() && runs.back().style == styles.back())
      runs.back().text += piece;
    else
      runs.push_back(TextRun{std::string(piece), styles.back()});
  };
  for (const Token& t : tokens) {
    if (t.kind == Token::Literal || !t.matched) {
      append(t.source);
    } else if (t.kind == Token::Close) {
      // Matching guarantees every counted closer has its opener below it.
      styles.pop_back();
    } else {
      // Starts from a copy of the enclosing style, so a colour inside bold text stays bold.
      TextStyle s = styles.back();
      switch (t.name) {
        case TagName::Color: s.color = t.color; break;
        case TagName::Bold: s.bold = true; break;
        case TagName::Italic: s.italic = true; break;
        case TagName::Size: s.size = t.size; break;
      }
      styles.push_back(s);
    }
  }
  return runs;
}

std::string RichText::Strip(std::string_view text) {
  std::string out;
  // Styles are ignored here, so a default base will do. Unpaired tags remain in the result, just
  // as Parse shows them.
  for (const TextRun& run : Parse(text, TextStyle{})) out += run.text;
  return out;
}

}  // namespace soccer
