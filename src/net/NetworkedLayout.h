#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <string_view>
#include <tuple>

#include "net/Networked.h"

namespace soccer {

// A property's name, usable as a template argument.
template <size_t N>
struct PropertyName {
  char text[N]{};
  consteval PropertyName(const char (&name)[N]) { std::copy_n(name, N, text); }  // NOLINT: a literal reads best
  constexpr std::string_view View() const { return {text, N - 1}; }
};

// One networked property of a layout: its name and the type it holds,
// which fixes how many words it takes.
template <PropertyName Name, class T>
struct NetworkedField {
  using Type = T;
  static constexpr std::string_view kName = Name.View();
  static constexpr int kWords = NetworkedCodec<T>::kWords;
};

// The networked words of a behaviour, declared once, in the order they lie
// on the wire. Offsets and the word count follow from the types:
//
//   using NetworkedState = NetworkedLayout<NetworkedField<"ScoreBlue", int32_t>,
//                                          NetworkedField<"GameStarted", bool>>;
//   NetworkedState::Property<"ScoreBlue"> ScoreBlue{this};
//   NetworkedState::Property<"GameStarted"> GameStarted{this};
//   int NetworkedWordCount() const override { return NetworkedState::kWords; }
//
// A name the layout lacks, or holds twice, does not compile. A field no
// member holds, or one held twice, is refused when the object is prepared
// for spawning (NetworkObject::Prepare), naming the class and the fields.
template <class... Fields>
class NetworkedLayout {
 public:
  static constexpr int kWords = (0 + ... + Fields::kWords);
  static constexpr size_t kFields = sizeof...(Fields);

  template <PropertyName Name>
  static consteval size_t IndexOf() {
    constexpr std::array<std::string_view, kFields> names{Fields::kName...};
    size_t found = kFields;
    int hits = 0;
    for (size_t i = 0; i < kFields; ++i)
      if (names[i] == Name.View()) {
        found = i;
        ++hits;
      }
    return hits == 1 ? found : kFields;
  }

  // IndexOf, or a compile error naming the fault (and 0, to stop the errors there).
  template <PropertyName Name>
  static consteval size_t CheckedIndexOf() {
    constexpr size_t index = IndexOf<Name>();
    static_assert(index < kFields, "the name is not in this networked layout, or is in it twice");
    return index < kFields ? index : 0;
  }

  template <PropertyName Name>
  static consteval int OffsetOf() {
    constexpr size_t index = CheckedIndexOf<Name>();
    constexpr std::array<int, kFields> words{Fields::kWords...};
    int offset = 0;
    for (size_t i = 0; i < index; ++i) offset += words[i];
    return offset;
  }

  template <PropertyName Name>
  using TypeOf = typename std::tuple_element_t<CheckedIndexOf<Name>(), std::tuple<Fields...>>::Type;

  // The member that holds field Name.
  template <PropertyName Name>
  class Property : public Networked<TypeOf<Name>> {
   public:
    explicit Property(NetworkBehaviour* owner, std::function<void()> onChanged = {})
        : Networked<TypeOf<Name>>(owner, OffsetOf<Name>(), Name.text, std::move(onChanged)) {}
    using Networked<TypeOf<Name>>::operator=;
  };
};

}  // namespace soccer
