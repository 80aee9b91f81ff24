#include "game/arena/BotTemplate.h"

#include "engine/camera/CameraShaker.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "game/arena/ArenaData.h"
#include "game/arena/FootballerTemplate.h"
#include "game/bots/AIBot.h"
#include "game/bots/BotData.h"
#include "game/input/PlayerInput.h"
#include "game/player/Player.h"

namespace soccer {

GameObject& BotTemplate::Build(World& world, const ArenaData& arena, const BotData& bots, const AudioData* audio,
                               const PlayerTuning* tuning) {
  // Everything is in place before the footballer wakes: Awake takes botCam as its camera.
  GameObject& built = FootballerTemplate::Build(world, arena, [&world, &arena, &bots](GameObject& root) -> Player& {
    Player& p = root.AddComponent<Player>();
    p.isBot = true;
    GameObject& holder = world.CreateObject("BotCamShake", &root.transform());
    holder.transform().SetLocalPosition(arena.cameraPivot);
    p.botCamShake = &holder.AddComponent<CameraShaker>();
    GameObject& eye = world.CreateObject("BotCam", &holder.transform());
    Camera& cam = eye.AddComponent<Camera>();
    cam.SetEnabled(false);  // never the main camera, never drawn
    p.botCam = &cam;

    AIBot& bot = root.AddComponent<AIBot>();
    bot.player = &p;
    bots.Normal().ApplyTo(bot);  // the spawner sets the enemies' level
    return p;
  }, audio, tuning);
  built.GetComponent<AIBot>()->playerInput = built.GetComponent<PlayerInput>();
  return built;
}

}  // namespace soccer
