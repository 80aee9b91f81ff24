/*
 * Draws the room list beside the online page and turns its presses into joins. Build makes the
 * widgets once, with the rows and the host button hidden. Each Update polls the probe, and Show
 * redraws from its last answer when a round has finished or the region has changed. The rows are
 * only positions into shown_, which Show fills and JoinRow reads. JoinRow and HostHere both end in
 * the menu's StartGame; while the menu has a runner, Update keeps the list empty and holds no
 * probe.
 */
#include "game/menus/RoomListPanel.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"
#include "game/menus/ServerAddress.h"
#include "game/menus/UIGameMenu.h"
#include "game/session/LocalHostOffer.h"
#include "game/trace/Trace.h"
#include "net/NetworkConfig.h"
#include "net/transport/Transport.h"

namespace soccer {

RoomListPanel& RoomListPanel::Build(Transform& onlinePage, UIGameMenu& menu) {
  // Right of the menu's box, inside the 1280 x 720 the canvas always fits.
  Image& box = UiBuilder::AddImage(onlinePage, "RoomList", {480, 0}, {280, 420}, {0.08f, 0.1f, 0.14f, 0.92f});
  Transform& b = box.transform();
  RoomListPanel& panel = box.gameObject().AddComponent<RoomListPanel>();
  panel.menu = &menu;
  Text& title = UiBuilder::AddText(b, "RoomListTitle", std::string(kTitle), {0, 180}, {260, 36}, 24);
  title.alignment = TextAnchor::MiddleCenter;
  title.color = Color::White();
  panel.NoticeText = &UiBuilder::AddText(b, "RoomListNotice", std::string(kLooking), {0, 130}, {260, 40}, 20);
  panel.NoticeText->alignment = TextAnchor::MiddleCenter;
  panel.NoticeText->color = {0.85f, 0.85f, 0.6f, 1.0f};
  // Rows step down by 50 from y = 130, so row 0 is at 130, row 1 at 80 and row 5 at -120; at 44
  // high they leave gaps of 6. The host button at 70 overlaps row 1, which works because Show
  // offers it only for NoAnswer, when no row is in use.
  for (size_t i = 0; i < RoomListProbe::kMostRooms; ++i) {
    const float y = 130.0f - 50.0f * static_cast<float>(i);
    Button& row = UiBuilder::AddButton(b, "RoomRow" + std::to_string(i), "", {0, y}, {260, 44});
    // The press carries the row's number, not a room: what the row stands for changes with each
    // redraw.
    row.onClick.AddListener(panel, [&panel, i] { panel.JoinRow(i); });
    Text* label = row.gameObject().GetComponentInChildren<Text>(true);
    if (label) {
      label->richText = false;  // a room's name is the stranger's words, never markup
      label->fontSize = 18;
    }
    row.gameObject().SetActive(false);
    // Both vectors grow together, a null label included, because Show uses one index for the two.
    panel.rows.push_back(&row);
    panel.rowLabels.push_back(label);
  }
  Button& host = UiBuilder::AddButton(b, "HostButton", std::string(kHostLabel), {0, 70}, {240, 50});
  host.onClick.AddListener(panel, [&panel] { panel.HostHere(); });
  host.gameObject().SetActive(false);
  panel.HostButton = &host.gameObject();
  panel.HostAddressText = &UiBuilder::AddText(b, "HostAddressText", "", {0, -180}, {260, 40}, 18);
  panel.HostAddressText->alignment = TextAnchor::MiddleCenter;
  panel.HostAddressText->color = Color::White();
  return panel;
}

std::string RoomListPanel::RowLabel(const ListedRoom& room, int pingMs) {
  return room.name + "  " + std::to_string(room.players) + "/" + std::to_string(room.capacity) + "  " +
         std::to_string(pingMs) + "ms";
}

void RoomListPanel::OnDisable() {
  // Hidden, the list asks nobody: the connection goes with the probe.
  probe_.reset();
  // A new probe counts its rounds from 0, so the count drawn goes back to 0 with the old one. In
  // the same region, the next redraw then waits for the new probe's first finished round.
  shownRounds_ = 0;
}

void RoomListPanel::Update() {
  if (!menu) return;
  // Comes before the runner check, so the address friends need stays up during a session too.
  ShowHosted();
  // A session under way (or being started) has the server's attention.
  // What it showed before is stale by then, so the list stands empty.
  if (menu->HasRunner()) {
    Clear();
    probe_.reset();
    shownRounds_ = 0;
    return;
  }
  if (!probe_) {
    const NetworkConfig& config = world().Service<NetworkConfig>();
    // With no transport factory the probe gets null, and its Poll then reports NoAnswer.
    probe_ = std::make_unique<RoomListProbe>(config.transportFactory ? config.transportFactory() : nullptr);
  }
  probe_->Poll(menu->appSettingsNew.AddressForRegion());
  // The region is compared as well as the round: two regions can share one address, and then Poll
  // does not start over, but the last answer must be filtered for the new region.
  if (probe_->Rounds() != shownRounds_ || menu->appSettingsNew.fixedRegion != shownRegion_) Show();
}

void RoomListPanel::Show() {
  shownRounds_ = probe_->Rounds();
  shownRegion_ = menu->appSettingsNew.fixedRegion;
  const RoomListProbe::Answer answer = probe_->State();
  shown_ = answer == RoomListProbe::Answer::Answered ? probe_->Rooms(shownRegion_) : std::vector<ListedRoom>{};
  Trace& trace = Trace::Of(world());
  // Traced on the change to NoAnswer only, so a server silent for ten rounds in a row leaves one
  // event. This has to run before shownAnswer_ is updated below.
  if (answer == RoomListProbe::Answer::NoAnswer && shownAnswer_ != answer)
    trace.Event("noServer").Str("address", menu->appSettingsNew.AddressForRegion());
  shownAnswer_ = answer;

  const LocalHostOffer& offer = world().Service<LocalHostOffer>();
  if (NoticeText) {
    // The first match wins. A failed hosting attempt outranks the probe's answer, so the next
    // round does not wipe the message; it stands until HostHere succeeds.
    NoticeText->text = hostFailed_                                  ? std::string(kHostFailed)
                       : answer == RoomListProbe::Answer::NoAnswer  ? std::string(kNoServer)
                       : answer == RoomListProbe::Answer::Waiting   ? std::string(kLooking)
                       : shown_.empty()                             ? std::string(kNoRooms)
                                                                    : std::string();
  }
  if (HostButton)
    HostButton->SetActive(answer == RoomListProbe::Answer::NoAnswer && offer.Offered() && !offer.Hosting());
  std::string listed;
  for (size_t i = 0; i < rows.size(); ++i) {
    // With three rooms, rows 0 to 2 are filled and 3 to 5 hidden.
    const bool used = i < shown_.size();
    if (rows[i]) rows[i]->gameObject().SetActive(used);
    if (used && rowLabels[i]) rowLabels[i]->text = RowLabel(shown_[i], probe_->PingMs());
    if (used) listed += shown_[i].name + " " + std::to_string(shown_[i].players) + "/" + std::to_string(shown_[i].capacity) + "\n";
  }
  // The trace says what the list shows when that changes, not every round.
  if (answer == RoomListProbe::Answer::Answered && tracedList_ != listed) {
    trace.Event("roomList").Str("region", shownRegion_).Int("count", static_cast<int64_t>(shown_.size()))
        .Str("rooms", listed).Int("pingMs", probe_->PingMs());
  }
  // Unset until the first answer, so a first list that is empty is still traced once. The ping is
  // not part of the compared text, so a changing ping alone makes no event.
  if (answer == RoomListProbe::Answer::Answered) tracedList_ = listed;
}

// Emptying shown_ also makes JoinRow refuse every index. Going back to Waiting lets a server found
// missing after the session be traced again.
void RoomListPanel::Clear() {
  shown_.clear();
  shownAnswer_ = RoomListProbe::Answer::Waiting;
  if (NoticeText) NoticeText->text.clear();
  if (HostButton) HostButton->SetActive(false);
  for (Button* row : rows)
    if (row) row->gameObject().SetActive(false);
}

void RoomListPanel::ShowHosted() {
  if (!HostAddressText) return;
  const LocalHostOffer& offer = world().Service<LocalHostOffer>();
  HostAddressText->text = offer.Hosting() ? std::string(kHostedPrefix) + offer.Hosted().shownAddress : std::string();
}

// The index is checked against the list as it is now, which may be shorter than when the row was
// drawn.
void RoomListPanel::JoinRow(size_t index) {
  if (!menu || index >= shown_.size() || menu->HasRunner()) return;
  // The room's own name, joined as a public room of that name: the same
  // join as typing it in.
  if (menu->RoomTextPublic) menu->RoomTextPublic->SetText(shown_[index].name);
  // StartGame takes only the kind of start; its routine reads the room's name from RoomTextPublic,
  // so the field must be filled first.
  menu->StartGame(UIGameMenu::kPublicRoom);
}

void RoomListPanel::HostHere() {
  if (!menu || menu->HasRunner()) return;
  World& w = world();
  LocalHostOffer& offer = w.Service<LocalHostOffer>();
  std::string error;
  if (!offer.Start(error)) {
    w.log().Warning("cannot host a room server here: " + error);
    hostFailed_ = true;
    if (NoticeText) NoticeText->text = std::string(kHostFailed);
    return;
  }
  hostFailed_ = false;
  if (HostButton) HostButton->SetActive(false);
  Trace::Of(w).Event("hosting").Str("address", offer.Hosted().shownAddress);
  // From now on this game's every region is the server it hosts, for this
  // menu and the ones the arena's reloads bring.
  if (!UseServerAddress(w, offer.Hosted().joinAddress, error)) {
    w.log().Warning("the hosted server's address is unusable: " + error);
    return;
  }
  const NetworkAppSettings& app = w.Service<NetworkConfig>().appSettings;
  // The menu works from its own copy of the settings, taken in its Start, and passes that copy to
  // the runner. The new addresses must be in it before StartGame below, or the quick match would
  // go to the old server.
  menu->appSettingsNew.regionAddresses = app.regionAddresses;
  menu->appSettingsNew.serverAddress = app.serverAddress;
  ShowHosted();
  menu->StartGame(UIGameMenu::kQuickMatch);
}

}  // namespace soccer
