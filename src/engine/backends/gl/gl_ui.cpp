// The UI pass: the frame's UI draw list (quads and text, window pixels, origin top-left) drawn
// over the 3D image in list order, batched while the texture stays the same. Plain quads read the
// glyph atlas's white block, so panels and their labels share one texture and one draw call: on
// a software rasteriser each draw call costs far more than the few pixels of texture reads.
#include <cmath>

#include "engine/backends/gl/gl_renderer.h"

namespace tinwing {

void GlRenderer::DrawUi(const UiDrawList& list) {
  if (list.commands.empty()) return;
  std::vector<UiBatch>& batches = uiBatches_;
  const GLuint white = resources_->whiteTexture();
  const GLuint atlas = text_ && text_->ok() ? text_->texture() : 0;
  const auto build = [&] {
    uiVertices_.clear();
    batches.clear();
    const auto push = [&](GLuint tex, const SpriteVertex(&q)[4]) {
      if (batches.empty() || batches.back().texture != tex)
        batches.push_back({tex, tex != white, uiVertices_.size(), 0});
      for (int k : {0, 1, 2, 0, 2, 3}) uiVertices_.push_back(q[k]);
      batches.back().count += 6;
    };
    std::size_t textSlot = 0;
    for (const UiDrawCommand& cmd : list.commands) {
      if (cmd.kind == UiDrawCommand::Kind::Quad) {
        const UiQuadCommand& q = cmd.quad;
        const float fill = Clamp01(q.fillAmount);
        if (fill <= 0 || q.rect.width == 0 || q.rect.height == 0 || q.color.a <= 0) continue;
        const float w = q.rect.width * fill, h = q.rect.height;
        GLuint tex = q.texture ? resources_->TextureFor(q.texture) : white;
        float u0 = q.uv.x, u1 = q.uv.x + q.uv.width * fill, v0 = q.uv.y, v1 = q.uv.y + q.uv.height;
        if (tex == white && atlas != 0) {
          tex = atlas;
          u0 = u1 = text_->whiteU();
          v0 = v1 = text_->whiteV();
        }
        float xs[4] = {q.rect.x, q.rect.x + w, q.rect.x + w, q.rect.x};
        float ys[4] = {q.rect.y, q.rect.y, q.rect.y + h, q.rect.y + h};
        if (q.rotationDegrees != 0) {
          // Counter-clockwise on screen about the whole rect's centre (y grows downwards).
          const float cx = q.rect.x + q.rect.width * 0.5f, cy = q.rect.y + q.rect.height * 0.5f;
          const float a = q.rotationDegrees * kDegToRad, cs = std::cos(a), sn = std::sin(a);
          for (int k = 0; k < 4; ++k) {
            const float dx = xs[k] - cx, dy = ys[k] - cy;
            xs[k] = cx + dx * cs + dy * sn;
            ys[k] = cy - dx * sn + dy * cs;
          }
        }
        const Color c = q.color;
        const SpriteVertex quad[4] = {{{xs[0], ys[0], 0}, {u0, v0}, {c.r, c.g, c.b, c.a}},
                                      {{xs[1], ys[1], 0}, {u1, v0}, {c.r, c.g, c.b, c.a}},
                                      {{xs[2], ys[2], 0}, {u1, v1}, {c.r, c.g, c.b, c.a}},
                                      {{xs[3], ys[3], 0}, {u0, v1}, {c.r, c.g, c.b, c.a}}};
        push(tex, quad);
      } else if (text_ && text_->ok()) {
        const UiTextCommand& t = cmd.text;
        if (t.color.a <= 0) continue;
        glyphs_.clear();
        // The list is much the same from frame to frame: text is laid out only when it changes.
        text_->LayoutCached(textSlot++, t, glyphs_);
        const Color c = t.color;
        for (const gl::GlyphQuad& g : glyphs_) {
          const SpriteVertex quad[4] = {{{g.x0, g.y0, 0}, {g.u0, g.v0}, {c.r, c.g, c.b, c.a}},
                                        {{g.x1, g.y0, 0}, {g.u1, g.v0}, {c.r, c.g, c.b, c.a}},
                                        {{g.x1, g.y1, 0}, {g.u1, g.v1}, {c.r, c.g, c.b, c.a}},
                                        {{g.x0, g.y1, 0}, {g.u0, g.v1}, {c.r, c.g, c.b, c.a}}};
          push(atlas, quad);
        }
      }
    }
  };
  const uint64_t generation = text_ ? text_->generation() : 0;
  build();
  // The glyph atlas started over part-way: earlier text points at the old atlas; lay out again.
  if (text_ && text_->generation() != generation) build();
  if (uiVertices_.empty()) return;

  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  const float screenW = static_cast<float>(std::max(1, window_->drawableWidth())),
              screenH = static_cast<float>(std::max(1, window_->drawableHeight()));
  if (screenW != uiScreen_[0] || screenH != uiScreen_[1]) {
    for (gl::Program& p : uiPrograms_) {
      p.Use();
      current_ = &p;
      glUniform2f(p.Uniform("uScreen"), screenW, screenH);
    }
    uiScreen_[0] = screenW;
    uiScreen_[1] = screenH;
  }
  glBindVertexArray(uiVao_);
  glBindBuffer(GL_ARRAY_BUFFER, uiBuffer_);
  const auto bytes = static_cast<GLsizeiptr>(uiVertices_.size() * sizeof(SpriteVertex));
  glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, uiVertices_.data());
  glActiveTexture(GL_TEXTURE0);
  for (const UiBatch& b : batches) {
    const gl::Program& p = uiPrograms_[b.textured ? 1 : 0];
    if (current_ != &p) {
      p.Use();
      current_ = &p;
    }
    glBindTexture(GL_TEXTURE_2D, b.texture);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
    ++stats_.drawCalls;
  }
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
}

}  // namespace tinwing
