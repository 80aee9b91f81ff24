/*
 * Gives the physics tests a World with its PhysicsWorld service, helpers that fill it and a fixed
 * step to advance it. Each helper goes through Object, which sets position and layer before a
 * component is added. Googletest builds a new fixture for each test, so no scene carries over.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "physics/BoxCollider.h"
#include "physics/CapsuleCollider.h"
#include "physics/CharacterController.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"
#include "physics/SphereCollider.h"

namespace soccer {

// A World with physics and helpers to put things in it; stepped with
// World::Step at 60 Hz like the game.
class PhysicsFixture : public ::testing::Test {
 protected:
  static constexpr float kDt = 1.0f / 60.0f;

  PhysicsFixture() { world.log().SetEcho(false); }

  void Step(int frames = 1) { world.StepFrames(frames, kDt); }

  GameObject& Object(const std::string& name, const Vector3& position, int layer = 0) {
    GameObject& o = world.CreateObject(name);
    o.transform().SetPosition(position);
    o.layer = layer;
    return o;
  }

  // A static box; with `top` the box's upper face is at that height.
  BoxCollider& StaticBox(const std::string& name, const Vector3& center, const Vector3& size, int layer = 0) {
    return Object(name, center, layer).AddComponent<BoxCollider>(size);
  }
  BoxCollider& Floor(float top = 0.0f, float extent = 40.0f) {
    // The box is 1 thick and centred half a unit below top, so top 0 spans y from -1 to 0.
    return StaticBox("floor", {0, top - 0.5f, 0}, {extent, 1, extent});
  }

  // Holds references only: they are good as long as the World keeps the object and both
  // components.
  struct Ball {
    GameObject& object;
    SphereCollider& collider;
    Rigidbody& body;
  };
  Ball MakeBall(const Vector3& position, float radius = 0.11f, int layer = 0, float mass = 0.43f) {
    GameObject& o = Object("ball", position, layer);
    SphereCollider& c = o.AddComponent<SphereCollider>(radius);
    Rigidbody& rb = o.AddComponent<Rigidbody>(mass);
    return {o, c, rb};
  }

  CharacterController& Footballer(const Vector3& feet, int layer = 0) {
    return Object("footballer", feet, layer).AddComponent<CharacterController>();
  }

  World world;
  // Must stay below world: members are initialised in declaration order, and this one calls into
  // it.
  PhysicsWorld& physics = world.Service<PhysicsWorld>();
};

}  // namespace soccer
