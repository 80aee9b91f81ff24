/*
 * Assembles the match ball from the arena's numbers: physics body, network sync, the Ball
 * component, and child objects for reach, looks and effects. The root object stays inactive until
 * the end, so its components wake with their links to one another in place. The World creates the
 * objects, and the caller gets a reference to the Ball among them.
 */
#include "game/arena/BallBuilder.h"

#include "engine/audio/AudioClipBank.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/TrailRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "game/arena/ArenaData.h"
#include "game/ball/AuthorityHandler.h"
#include "game/ball/Ball.h"
#include "game/ball/BallGFX.h"
#include "net/NetworkObject.h"
#include "net/sync/RigidbodySync.h"
#include "physics/PhysicsMaterial.h"
#include "physics/Rigidbody.h"
#include "physics/SphereCollider.h"

namespace soccer {

Ball& BallBuilder::Build(World& world, const ArenaData& a) {
  GameObject& go = world.CreateObject("Ball");
  go.SetActive(false);
  go.layer = a.ballLayer;
  go.transform().SetPosition(a.ballStart);
  NetworkObject& no = go.AddComponent<NetworkObject>();
  // Must differ from the ids ArenaScenes gives its own network objects: 1, 3, 4 and 5.
  no.sceneId = kSceneId;
  no.allowStateAuthorityOverride = true;  // whoever plays the ball takes it over

  Rigidbody& body = go.AddComponent<Rigidbody>(a.ballMass);
  go.AddComponent<RigidbodySync>();  // the body's state from whoever holds the ball's authority
  SphereCollider& sphere = go.AddComponent<SphereCollider>(a.ballRadius);
  sphere.material.friction = a.ballFriction;
  sphere.material.bounciness = a.ballBounciness;
  // Averaging lets the surface matter: a ball at 0.6 and a pitch at 0.35 make 0.475.
  sphere.material.bounceCombine = PhysicsCombine::Average;

  Ball& ball = go.AddComponent<Ball>();
  AuthorityHandler& auth = go.AddComponent<AuthorityHandler>();
  ball.rb = &body;
  ball.auth = &auth;
  auth.ball = &ball;
  ball.animCurves = a.strengthCurves;

  GameObject& reach = world.CreateObject("BallReach", &go.transform());
  reach.layer = a.ballReachLayer;
  // A trigger is overlapped without pushing anything, and its own layer lets a query find the
  // reach apart from the solid ball.
  reach.AddComponent<SphereCollider>(a.ballReachRadius).SetTrigger(true);

  GameObject& visual = world.CreateObject("BallGFX", &go.transform());
  // The scale is a diameter while the collider takes a radius: 0.2 gives 0.4.
  visual.transform().SetLocalScale(Vector3::One() * (2.0f * a.ballRadius));
  visual.AddComponent<MeshRenderer>(PrimitiveType::Sphere, Material(Color::White()));
  visual.AddComponent<BallGFX>().ball = &ball;

  TrailRenderer& trail = go.AddComponent<TrailRenderer>();
  trail.startWidth = a.ballRadius * 1.5f;
  ball.trail = &trail;
  ball.audio = &go.AddComponent<AudioSource>();
  ball.audio->spatialBlend = 1.0f;
  ball.bounceSound = world.Service<AudioClipBank>().Get("BallBounce");
  for (const char* name : {"KickParticlesSoft", "KickParticlesHard"}) {
    GameObject& fx = world.CreateObject(name, &go.transform());
    ParticleSystem& ps = fx.AddComponent<ParticleSystem>();
    ps.looping = false;
    // The order counts for code that indexes the list: soft is 0, hard is 1.
    ball.kickParticles.push_back(&ps);
  }
  GameObject& rings = world.CreateObject("SpeedRings", &go.transform());
  ball.speedRings = &rings.AddComponent<ParticleSystem>();

  go.SetActive(true);
  return ball;
}

}  // namespace soccer
