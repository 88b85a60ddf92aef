/*
 * Registers the rigid body component and the three collider components with the engine's type
 * registry, then gives the engine ownership of a new simulation subsystem.
 */
#include "engine/backends/bullet/simulation.h"
#include "engine/engine.h"
#include "engine/install.h"
#include "platform/physics.h"

namespace tinwing {

void InstallPhysics(Engine& engine) {
  TypeRegistry& r = engine.registry();
  r.RegisterComponent<RigidBody>();
  r.RegisterComponent<BoxCollider>();
  r.RegisterComponent<SphereCollider>();
  r.RegisterComponent<CapsuleCollider>();
  engine.AddSubsystem(std::make_unique<physics_detail::Simulation>());
}

}  // namespace tinwing
