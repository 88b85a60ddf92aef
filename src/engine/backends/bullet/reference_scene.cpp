/*
 * Builds a Bullet world with a ground and a grid of boxes, then lets the caller step it, wake the
 * boxes and count the sleeping ones. The world keeps raw pointers to bodies owned beside it, so
 * they must leave it before they are freed.
 */
#include "engine/backends/bullet/reference_scene.h"

#include <btBulletDynamicsCommon.h>

#include <vector>

#include "engine/backends/bullet/bullet_memory.h"

namespace tinwing::physics_detail {

struct ReferenceScene::Impl {
  // Declaration order matters: the world uses the four objects above it, so it is built after them
  // and destroyed before them.
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btBoxShape groundShape{btVector3(100, 0.5f, 100)};
  btBoxShape boxShape{btVector3(0.5f, 0.5f, 0.5f)};
  std::unique_ptr<btRigidBody> ground;
  std::vector<std::unique_ptr<btRigidBody>> boxes;

  ~Impl() {
    // Out of the world before they are deleted.
    for (auto& b : boxes) world.removeRigidBody(b.get());
    world.removeRigidBody(ground.get());
  }
};

// The comma operator runs BulletMemoryInstalled before Impl creates any Bullet object.
ReferenceScene::ReferenceScene(int boxes)
    : impl_((BulletMemoryInstalled(), std::make_unique<Impl>())) {
  Impl& m = *impl_;
  m.world.setGravity(btVector3(0, -9.81f, 0));
  // As the engine's world: sleeping and static objects keep their bounds until they move.
  m.world.setForceUpdateAllAabbs(false);
  btRigidBody::btRigidBodyConstructionInfo groundInfo(0, nullptr, &m.groundShape);
  groundInfo.m_startWorldTransform.setOrigin(btVector3(0, -0.5f, 0));
  m.ground = std::make_unique<btRigidBody>(groundInfo);
  m.world.addRigidBody(m.ground.get());
  btVector3 inertia;
  m.boxShape.calculateLocalInertia(1, inertia);
  for (int i = 0; i < boxes; ++i) {
    // Box 21 falls in column 1, row 1: x = 1.5 - 15 = -13.5 and z = 1.5 - 10 = -8.5.
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &m.boxShape, inertia);
    info.m_startWorldTransform.setOrigin(
        btVector3((i % 20) * 1.5f - 15, 0.5f, (i / 20) * 1.5f - 10));
    m.boxes.push_back(std::make_unique<btRigidBody>(info));
    m.world.addRigidBody(m.boxes.back().get());
  }
}

ReferenceScene::~ReferenceScene() = default;

// Zero substeps makes Bullet take one step of exactly dt.
void ReferenceScene::Step(float dt) { impl_->world.stepSimulation(dt, 0, dt); }

void ReferenceScene::WakeAll() {
  for (auto& b : impl_->boxes) b->activate(true);
}

int ReferenceScene::sleepingCount() const {
  int n = 0;
  for (const auto& b : impl_->boxes) n += b->isActive() ? 0 : 1;
  return n;
}

}  // namespace tinwing::physics_detail
