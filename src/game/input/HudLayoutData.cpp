/*
 * Turns the hud_layout data file into a HudLayoutData, checking values as it reads them. Load
 * fetches the root node and Read walks it: the canvas values, one entry per control, the optional
 * keys panel, then the editor's sizes and labels. Objects are first held to a list of allowed
 * keys, so a misspelt key is reported instead of ignored. A fault ends the read, so callers never
 * see a partly filled layout.
 */
#include "game/input/HudLayoutData.h"

#include <optional>
#include <string_view>

#include "engine/data/DataFile.h"
#include "engine/data/DataNode.h"
#include "game/input/LayoutText.h"

namespace soccer {

namespace {

constexpr size_t kMaxLabelBytes = 64;
constexpr size_t kMaxHintLines = 12;

Vector2 VectorIn(const DataNode& parent, std::string_view key, float min, float max) {
  const DataNode n = parent[key];
  const Vector2 v = n.As<Vector2>();
  // Bounds are inclusive: for 0 to 1, [1, 0] passes and [1.2, 0] fails. The test is a negated
  // "inside" because NaN fails every comparison and so is refused too.
  if (!(v.x >= min && v.x <= max && v.y >= min && v.y <= max))
    n.Fail("must have both numbers from " + LayoutText::FormatNumber(min) + " to " + LayoutText::FormatNumber(max));
  return v;
}

std::string Label(const DataNode& parent, std::string_view key) {
  const DataNode n = parent[key];
  std::string text = n.As<std::string>();
  // The limit counts bytes, not characters: a Chinese character usually takes three in UTF-8, so
  // about 21 fit.
  n.Check(text.size() <= kMaxLabelBytes, "must be at most 64 bytes long");
  return text;
}

}  // namespace

HudLayoutData HudLayoutData::Load(World& world) { return Read(DataFile::Load(world, "hud_layout").Root()); }

HudLayoutData HudLayoutData::Read(const DataNode& root) {
  root.AllowOnly({"referenceResolution", "matchWidthOrHeight", "joystickRadius", "controls", "keyHints", "editor"});
  HudLayoutData data;
  data.referenceResolution = VectorIn(root, "referenceResolution", 100.0f, 8192.0f);
  data.matchWidthOrHeight = root.GetIn("matchWidthOrHeight", 0.0f, 1.0f);
  data.joystickRadius = root.GetIn("joystickRadius", 1.0f, 1000.0f);

  const DataNode controls = root["controls"];
  // The keys in the file are the editor names from the table, so renaming a control there also
  // changes the key its entry needs.
  std::initializer_list<std::string_view> names = {
      kHudControls[0].editorName, kHudControls[1].editorName, kHudControls[2].editorName,
      kHudControls[3].editorName, kHudControls[4].editorName, kHudControls[5].editorName,
      kHudControls[6].editorName, kHudControls[7].editorName};
  static_assert(kHudControlCount == 8, "list every control above");
  controls.AllowOnly(names);
  for (size_t i = 0; i < kHudControlCount; ++i) {
    const DataNode c = controls[kHudControls[i].editorName];
    c.AllowOnly({"label", "anchor", "position", "size", "scale"});
    HudControlData& out = data.controls[i];
    out.label = Label(c, "label");
    out.anchor = VectorIn(c, "anchor", 0.0f, 1.0f);
    out.position = VectorIn(c, "position", -8192.0f, 8192.0f);
    out.size = VectorIn(c, "size", 1.0f, 4096.0f);
    // Authored controls face the player: a mirrored or vanished one is a typo.
    out.scale = c.GetIn("scale", 0.1f, 10.0f);
  }

  // Optional: without it no keys panel is shown.
  if (const std::optional<DataNode> hints = root.Find("keyHints")) {
    hints->AllowOnly({"anchor", "position", "size", "lines"});
    // The panel has no label or scale key; its scale stays at the default 1.
    data.keyHints.anchor = VectorIn(*hints, "anchor", 0.0f, 1.0f);
    data.keyHints.position = VectorIn(*hints, "position", -8192.0f, 8192.0f);
    data.keyHints.size = VectorIn(*hints, "size", 1.0f, 4096.0f);
    const DataNode lines = (*hints)["lines"];
    // The array test comes first, so the size is only asked of an array. An empty array is allowed
    // and means no panel.
    lines.Check(lines.IsArray() && lines.Size() <= kMaxHintLines, "must be an array of at most 12 lines");
    for (const DataNode& line : lines.Elements()) {
      std::string text = line.As<std::string>();
      line.Check(text.size() <= kMaxLabelBytes, "must be at most 64 bytes long");
      data.keyHintLines.push_back(std::move(text));
    }
  }

  const DataNode editor = root["editor"];
  editor.AllowOnly({"selectionSize", "smaller", "bigger", "reset", "save", "back"});
  data.selectionSize = VectorIn(editor, "selectionSize", 1.0f, 4096.0f);
  data.smallerLabel = Label(editor, "smaller");
  data.biggerLabel = Label(editor, "bigger");
  data.resetLabel = Label(editor, "reset");
  data.saveLabel = Label(editor, "save");
  data.backLabel = Label(editor, "back");
  return data;
}

}  // namespace soccer
