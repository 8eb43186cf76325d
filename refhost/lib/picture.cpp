#include "picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "view_map.h"

namespace refhost {

namespace {
constexpr uint32_t kBase = 0x202830;
constexpr uint32_t kGrid = 0x404858;
constexpr uint32_t kGridMajor = 0x6070A0;
constexpr uint32_t kCentre = 0xA0B0E0;
constexpr uint32_t kDisc = 0x30A040;
constexpr uint32_t kRect = 0xD06030;
constexpr uint32_t kTriangle = 0xB040B0;

// Sign of the edge function of (x, y) against the edge a -> b.
double Edge(double ax, double ay, double bx, double by, double x, double y) {
  return (bx - ax) * (y - ay) - (by - ay) * (x - ax);
}
}  // namespace

PictureBuffer MakeFillPicture(int width, int height, uint32_t colour) {
  PictureBuffer p;
  p.width = std::max(width, 0);
  p.height = std::max(height, 0);
  p.pixels.assign(static_cast<size_t>(p.width) * p.height, colour);
  return p;
}

PictureBuffer MakeSamplePicture(int width, int height) {
  PictureBuffer p = MakeFillPicture(width, height, kBase);
  const int w = p.width, h = p.height;
  const int cx = w / 2, cy = h / 2;
  // Disc in the upper left quarter, rectangle outline in the upper right,
  // triangle in the lower half.
  const double discX = w * 0.3, discY = h * 0.3, discR = std::min(w, h) * 0.1;
  const int rx0 = w * 6 / 10, ry0 = h * 2 / 10, rx1 = w * 8 / 10,
            ry1 = h * 4 / 10;
  const double t0x = w * 0.5, t0y = h * 0.6, t1x = w * 0.35, t1y = h * 0.85,
               t2x = w * 0.65, t2y = h * 0.85;
  for (int y = 0; y < h; ++y) {
    uint32_t* row = &p.pixels[static_cast<size_t>(y) * w];
    for (int x = 0; x < w; ++x) {
      uint32_t c = kBase;
      int gx = x - cx, gy = y - cy;
      if (gx % 32 == 0 || gy % 32 == 0) c = kGrid;
      if (gx % 128 == 0 || gy % 128 == 0) c = kGridMajor;
      if (gx == 0 || gy == 0) c = kCentre;
      double dx = x - discX, dy = y - discY;
      if (dx * dx + dy * dy <= discR * discR) c = kDisc;
      bool inRect = x >= rx0 && x <= rx1 && y >= ry0 && y <= ry1;
      bool onRectEdge =
          inRect && (x - rx0 < 3 || rx1 - x < 3 || y - ry0 < 3 || ry1 - y < 3);
      if (onRectEdge) c = kRect;
      double e0 = Edge(t0x, t0y, t1x, t1y, x, y);
      double e1 = Edge(t1x, t1y, t2x, t2y, x, y);
      double e2 = Edge(t2x, t2y, t0x, t0y, x, y);
      if ((e0 <= 0 && e1 <= 0 && e2 <= 0) || (e0 >= 0 && e1 >= 0 && e2 >= 0))
        c = kTriangle;
      row[x] = c;
    }
  }
  return p;
}

namespace {
bool InRange(double v) { return v > -1e9 && v < 1e9; }
}  // namespace

void RenderPicture(const zarvek::ImageRecord& rec, const PictureBuffer& pic,
                   uint32_t* bits, int bitmapW, int bitmapH, uint32_t outside) {
  if (!bits || bitmapW <= 0 || bitmapH <= 0) return;
  const ViewMap m = MapOf(rec);
  // The bitmap is the view; the mapping takes the view size from the
  // header, which the host keeps equal to the bitmap's. Each pixel is
  // mapped with the same arithmetic as ViewToImage.
  const double c = m.cosA, s = m.sinA;
  const double halfW = (m.viewW - 1) / 2.0, halfH = (m.viewH - 1) / 2.0;
  if (s == 0 && (c == 1 || c == -1)) {
    // Not turned: x depends on X alone and y on Y alone, exactly as the
    // full formula gives them, so the columns are mapped once, as runs:
    // of view pixels outside the picture, or taking consecutive picture
    // pixels (copied whole), or one picture pixel each. Copying runs
    // whole also keeps the repaint's time from swinging with how a
    // build happens to lay out a per-pixel loop.
    std::vector<int32_t> column(bitmapW);  // picture column, -1 outside
    for (int X = 0; X < bitmapW; ++X) {
      const int32_t ix = ViewToImage(m, X, 0).x;
      column[X] = ix >= 0 && ix < pic.width ? ix : -1;
    }
    struct Run {
      int x, n;
      int32_t ix;  // first picture column, or -1 outside the picture
    };
    std::vector<Run> runs;
    for (int X = 0; X < bitmapW;) {
      const int32_t ix = column[X];
      int n = 1;
      while (X + n < bitmapW && column[X + n] == (ix < 0 ? -1 : ix + n)) ++n;
      runs.push_back({X, n, ix});
      X += n;
    }
    for (int Y = 0; Y < bitmapH; ++Y) {
      uint32_t* row = bits + static_cast<size_t>(Y) * bitmapW;
      const int32_t iy = ViewToImage(m, 0, Y).y;
      const uint32_t* src =
          iy >= 0 && iy < pic.height
              ? &pic.pixels[static_cast<size_t>(iy) * pic.width]
              : nullptr;
      for (const Run& r : runs) {
        if (!src || r.ix < 0)
          std::fill_n(row + r.x, r.n, outside);
        else
          std::memcpy(row + r.x, src + r.ix, sizeof(uint32_t) * r.n);
      }
    }
    return;
  }
  // Where each pixel of a row comes from is worked out for the whole row
  // before a picture pixel is read: a turned view's reads jump through
  // the picture, and read together many of them are on their way at once.
  constexpr size_t kOutside = static_cast<size_t>(-1);
  std::vector<size_t> from(bitmapW);
  for (int Y = 0; Y < bitmapH; ++Y) {
    uint32_t* row = bits + static_cast<size_t>(Y) * bitmapW;
    const double q = Y - halfH;
    const double sq = s * q, cq = c * q;
    // Both ends of the row inside int32: every pixel between is.
    double x0, y0, x1, y1;
    ViewToImageReal(m, 0, Y, &x0, &y0);
    ViewToImageReal(m, bitmapW - 1, Y, &x1, &y1);
    if (!InRange(x0) || !InRange(y0) || !InRange(x1) || !InRange(y1)) {
      for (int X = 0; X < bitmapW; ++X) {
        Pt pt = ViewToImage(m, X, Y);
        bool in =
            pt.x >= 0 && pt.y >= 0 && pt.x < pic.width && pt.y < pic.height;
        row[X] = in ? pic.pixels[static_cast<size_t>(pt.y) * pic.width + pt.x]
                    : outside;
      }
      continue;
    }
    for (int X = 0; X < bitmapW; ++X) {
      const double p = X - halfW;
      const double u = m.mirror * (c * p + sq);
      const double w = -s * p + cq;
      const int32_t ix = RoundEven(u / m.scale + m.centreX);
      const int32_t iy = RoundEven(w / m.scale + m.centreY);
      const bool in = ix >= 0 && iy >= 0 && ix < pic.width && iy < pic.height;
      from[X] = in ? static_cast<size_t>(iy) * pic.width + ix : kOutside;
    }
    for (int X = 0; X < bitmapW; ++X)
      row[X] = from[X] != kOutside ? pic.pixels[from[X]] : outside;
  }
}

namespace {
// Where the picture's pixels fall among the reduced pixels along one
// axis: pixel i covers [i, i + 1), reduced pixel k covers
// [k / factor, (k + 1) / factor); a picture pixel overlaps one or two.
struct AxisShare {
  int first;      // the reduced pixel holding the pixel's start
  float toFirst;  // the part of the pixel inside it (the rest: first + 1)
};

std::vector<AxisShare> Shares(int n, double factor, int reducedN) {
  std::vector<AxisShare> out(n);
  for (int i = 0; i < n; ++i) {
    int k = std::min(static_cast<int>(i * factor), reducedN - 1);
    const double edge = (k + 1) / factor;  // end of reduced pixel k
    out[i].first = k;
    out[i].toFirst =
        edge < i + 1 && k + 1 < reducedN ? static_cast<float>(edge - i) : 1.f;
  }
  return out;
}
}  // namespace

ReducedPicture ReducePicture(const PictureBuffer& pic, double factor) {
  ReducedPicture r;
  r.factor = factor;
  const int w = pic.width, h = pic.height;
  if (w <= 0 || h <= 0 || !(factor > 0) || factor >= 1) {
    r.factor = 1;
    r.pixels = pic;
    return r;
  }
  const int rw = std::max(1, static_cast<int>(std::ceil(w * factor)));
  const int rh = std::max(1, static_cast<int>(std::ceil(h * factor)));
  const std::vector<AxisShare> xs = Shares(w, factor, rw);
  const std::vector<AxisShare> ys = Shares(h, factor, rh);
  // Sums of the three channels and of the weights: this reduced row and
  // the next (a picture row may straddle the two).
  std::vector<float> acc(static_cast<size_t>(rw) * 4 * 2, 0.f);
  r.pixels = MakeFillPicture(rw, rh, 0);
  auto flush = [&](int k) {
    float* a = acc.data();
    uint32_t* out = &r.pixels.pixels[static_cast<size_t>(k) * rw];
    for (int x = 0; x < rw; ++x, a += 4) {
      const float n = a[3] > 0 ? a[3] : 1.f;
      auto ch = [&](float v) {
        return static_cast<uint32_t>(std::min(255.f, v / n + 0.5f));
      };
      out[x] = ch(a[0]) << 16 | ch(a[1]) << 8 | ch(a[2]);
    }
    // The next row's sums move up.
    std::copy(acc.begin() + rw * 4, acc.end(), acc.begin());
    std::fill(acc.begin() + rw * 4, acc.end(), 0.f);
  };
  int row = 0;  // the reduced row acc[0] sums
  for (int y = 0; y < h; ++y) {
    while (ys[y].first > row) flush(row++);
    const float wy0 = ys[y].toFirst, wy1 = 1.f - wy0;
    const uint32_t* src = &pic.pixels[static_cast<size_t>(y) * w];
    for (int x = 0; x < w; ++x) {
      const uint32_t c = src[x];
      const float ch[3] = {static_cast<float>((c >> 16) & 0xFF),
                           static_cast<float>((c >> 8) & 0xFF),
                           static_cast<float>(c & 0xFF)};
      const float wx0 = xs[x].toFirst, wx1 = 1.f - wx0;
      const size_t k = static_cast<size_t>(xs[x].first) * 4;
      auto add = [&](size_t at, float wgt) {
        float* a = &acc[at];
        a[0] += wgt * ch[0];
        a[1] += wgt * ch[1];
        a[2] += wgt * ch[2];
        a[3] += wgt;
      };
      add(k, wx0 * wy0);
      if (wx1 > 0) add(k + 4, wx1 * wy0);
      if (wy1 > 0) {
        add(rw * 4 + k, wx0 * wy1);
        if (wx1 > 0) add(rw * 4 + k + 4, wx1 * wy1);
      }
    }
  }
  while (row < rh) flush(row++);
  return r;
}

namespace {

// The reduced pixel holding a picture point: reduced pixel k covers the
// picture's [k / f, (k + 1) / f) with picture pixel i centred on i + 0.5.
// Only points inside the picture are looked up: well inside int32.
struct ReducedLookup {
  const PictureBuffer& rp;
  double f;

  static int32_t FloorIn(double v) {
    int32_t i = static_cast<int32_t>(v);  // toward zero
    return static_cast<double>(i) > v ? i - 1 : i;
  }
  int32_t Column(double x) const {
    return std::clamp(FloorIn((x + 0.5) * f), 0, rp.width - 1);
  }
  int32_t Line(double y) const {
    return std::clamp(FloorIn((y + 0.5) * f), 0, rp.height - 1);
  }
  uint32_t At(double x, double y) const {
    return rp.pixels[static_cast<size_t>(Line(y)) * rp.width + Column(x)];
  }
};

// Not turned: x from X alone, y from Y alone, one table per axis.
void RenderReducedAligned(const ViewMap& m, const PictureBuffer& pic,
                          const ReducedLookup& at, uint32_t* bits, int bitmapW,
                          int bitmapH, uint32_t outside) {
  const PictureBuffer& rp = at.rp;
  std::vector<int32_t> columns(bitmapW);
  for (int X = 0; X < bitmapW; ++X) {
    const int32_t ix = ViewToImage(m, X, 0).x;
    double x, y;
    ViewToImageReal(m, X, 0, &x, &y);
    columns[X] = ix >= 0 && ix < pic.width ? at.Column(x) : -1;
  }
  for (int Y = 0; Y < bitmapH; ++Y) {
    uint32_t* row = bits + static_cast<size_t>(Y) * bitmapW;
    const int32_t iy = ViewToImage(m, 0, Y).y;
    if (iy < 0 || iy >= pic.height) {
      std::fill(row, row + bitmapW, outside);
      continue;
    }
    double x, y;
    ViewToImageReal(m, 0, Y, &x, &y);
    const uint32_t* src =
        &rp.pixels[static_cast<size_t>(at.Line(y)) * rp.width];
    for (int X = 0; X < bitmapW; ++X)
      row[X] = columns[X] >= 0 ? src[columns[X]] : outside;
  }
}

// Turned or mirrored: each view pixel through the view's rotation, rows
// whose ends leave the range of int32 pixel by pixel through ViewToImage.
void RenderReducedTurned(const ViewMap& m, const PictureBuffer& pic,
                         const ReducedLookup& at, uint32_t* bits, int bitmapW,
                         int bitmapH, uint32_t outside) {
  const double c = m.cosA, s = m.sinA;
  const double halfW = (m.viewW - 1) / 2.0, halfH = (m.viewH - 1) / 2.0;
  for (int Y = 0; Y < bitmapH; ++Y) {
    uint32_t* row = bits + static_cast<size_t>(Y) * bitmapW;
    double x0, y0, x1, y1;
    ViewToImageReal(m, 0, Y, &x0, &y0);
    ViewToImageReal(m, bitmapW - 1, Y, &x1, &y1);
    if (!InRange(x0) || !InRange(y0) || !InRange(x1) || !InRange(y1)) {
      for (int X = 0; X < bitmapW; ++X) {
        const Pt pt = ViewToImage(m, X, Y);
        double x, y;
        ViewToImageReal(m, X, Y, &x, &y);
        const bool in =
            pt.x >= 0 && pt.y >= 0 && pt.x < pic.width && pt.y < pic.height;
        row[X] = in ? at.At(x, y) : outside;
      }
      continue;
    }
    const double q = Y - halfH;
    const double sq = s * q, cq = c * q;
    for (int X = 0; X < bitmapW; ++X) {
      const double p = X - halfW;
      const double u = m.mirror * (c * p + sq);
      const double w = -s * p + cq;
      const double x = u / m.scale + m.centreX, y = w / m.scale + m.centreY;
      const int32_t ix = RoundEven(x);
      const int32_t iy = RoundEven(y);
      const bool in = ix >= 0 && iy >= 0 && ix < pic.width && iy < pic.height;
      row[X] = in ? at.At(x, y) : outside;
    }
  }
}

}  // namespace

void RenderReduced(const zarvek::ImageRecord& rec, const PictureBuffer& pic,
                   const ReducedPicture& reduced, uint32_t* bits, int bitmapW,
                   int bitmapH, uint32_t outside) {
  if (!bits || bitmapW <= 0 || bitmapH <= 0) return;
  const PictureBuffer& rp = reduced.pixels;
  if (reduced.factor >= 1 || rp.width <= 0) {
    RenderPicture(rec, pic, bits, bitmapW, bitmapH, outside);
    return;
  }
  const ViewMap m = MapOf(rec);
  // A view pixel is inside when the picture pixel nearest to it is (as
  // RenderPicture decides); its colour is the reduced pixel holding the
  // same picture point. Inside or not is decided by the very arithmetic
  // RenderPicture uses (and ViewToImage), so that both show the
  // picture's edge alike.
  const ReducedLookup at{rp, reduced.factor};
  if (m.sinA == 0 && (m.cosA == 1 || m.cosA == -1))
    RenderReducedAligned(m, pic, at, bits, bitmapW, bitmapH, outside);
  else
    RenderReducedTurned(m, pic, at, bits, bitmapW, bitmapH, outside);
}
}  // namespace refhost
