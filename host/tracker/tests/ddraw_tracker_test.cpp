// The tracker's "ddraw" kind under real DirectDraw, on the 640 x 480 screen
// that exclusive mode needs: the full-screen fixtures driven as Tunavo would,
// and single calls made by this program with the tracker attached to itself.
#include <windows.h>
#include <ddraw.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "resource_tracker.h"
#include "tracker_test_support.h"

namespace {

// ---- the fixtures ----

TEST(DdrawTracker, RedirectsDirectDrawCreateAndPutsItBack) {
  // RegisterClassA, UnregisterClassA, CreateWindowExA and DirectDrawCreate.
  Plugin plugin("tidy_ddraw_vis.dll");
  ASSERT_TRUE(plugin.loaded());
  std::vector<void*> before = importSlots(plugin.dll(), {"ddraw.dll"});
  ASSERT_EQ(before.size(), 1u) << "the fixture imports DirectDrawCreate alone from ddraw.dll";

  // The C runtime's own imports of tracked KERNEL32 calls differ between the
  // two builds: counted apart.
  std::vector<void*> kernelBefore = importSlots(plugin.dll(), {"kernel32.dll"});
  ResourceTracker tracker;
  int redirected = tracker.attach(plugin.dll());
  EXPECT_EQ(redirected - differences(kernelBefore, importSlots(plugin.dll(), {"kernel32.dll"})), 4);
  EXPECT_EQ(differences(before, importSlots(plugin.dll(), {"ddraw.dll"})), 1);
  tracker.detach();
  EXPECT_EQ(differences(before, importSlots(plugin.dll(), {"ddraw.dll"})), 0)
      << "DirectDrawCreate not put back";
}

struct RunCase {
  const char* file;
  int cycles;      // init, renders, quit, as many times as this
  int renders;     // per cycle
  int leftPerCycle;               // of the three objects each init makes
  std::vector<const char*> left;  // their creators, oldest first, per cycle
};

void PrintTo(const RunCase& c, std::ostream* out) { *out << c.file; }

class DdrawRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(DdrawRun, CountsEachInitsThreeObjects) {
  const RunCase& c = GetParam();
  Plugin plugin(c.file);
  ASSERT_TRUE(plugin.loaded()) << "could not load " << c.file;
  ResourceTracker tracker;
  ASSERT_GT(tracker.attach(plugin.dll()), 0);
  for (int cycle = 0; cycle < c.cycles; ++cycle) {
    ASSERT_EQ(plugin.init(), 0) << "init of cycle " << cycle << "; left so far:\n"
                                << tracker.report();
    for (int frame = 0; frame < c.renders; ++frame)
      EXPECT_EQ(plugin.render(), 0) << "render " << frame << " of cycle " << cycle;
    EXPECT_EQ(plugin.quit(), 0) << "quit of cycle " << cycle;
  }

  std::vector<TrackedHandle> left = tracker.outstanding();
  EXPECT_EQ(tracker.created("ddraw"), 3 * c.cycles) << "an IDirectDraw, a surface, a palette";
  EXPECT_EQ(tracker.released("ddraw"), (3 - c.leftPerCycle) * c.cycles) << tracker.report();
  ASSERT_EQ(left.size(), c.left.size() * c.cycles) << tracker.report();
  for (size_t i = 0; i < left.size(); ++i) {
    const char* creator = c.left[i % c.left.size()];
    EXPECT_STREQ(left[i].kind, "ddraw") << i;
    EXPECT_STREQ(left[i].creator, creator) << i;
    EXPECT_EQ(left[i].name, !strcmp(creator, "CreateSurface") ? "IDirectDrawSurface"
                            : !strcmp(creator, "CreatePalette") ? "IDirectDrawPalette"
                                                                : "IDirectDraw")
        << i;
  }
  for (const char* creator : c.left) {
    std::string line = std::string("from ") + creator + "\n";
    EXPECT_NE(tracker.report().find(line), std::string::npos) << tracker.report();
  }
  EXPECT_EQ(lineCount(tracker.report()), (int)left.size()) << tracker.report();
  tracker.detach();
  // What the leaky fixture left stays: under Wine, releasing a surface whose
  // IDirectDraw is gone reaches into the freed device and crashes.
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, DdrawRun,
    ::testing::Values(
        RunCase{"tidy_ddraw_vis.dll", 1, 0, 0, {}},
        RunCase{"tidy_ddraw_vis.dll", 2, 5, 0, {}},
        // The surface holds the palette set on it, so that stays too.
        RunCase{"leaky_ddraw_vis.dll", 1, 3, 2, {"CreateSurface", "CreatePalette"}}),
    [](const ::testing::TestParamInfo<RunCase>& info) {
      return std::string(info.param.file).substr(0, 5) + "_" +
             std::to_string(info.param.cycles) + "x" + std::to_string(info.param.renders);
    });

// ---- single calls, with the tracker attached to this program itself ----

IDirectDraw* makeDraw() {
  IDirectDraw* draw = nullptr;
  EXPECT_EQ(DirectDrawCreate(NULL, &draw, NULL), DD_OK);
  if (draw) {
    EXPECT_EQ(draw->SetCooperativeLevel(NULL, DDSCL_NORMAL), DD_OK);
  }
  return draw;
}

// A small surface in system memory: no exclusive mode needed. With `indexed`,
// 8 bits a pixel, which takes a palette.
IDirectDrawSurface* makeSurface(IDirectDraw* draw, bool indexed = false) {
  DDSURFACEDESC desc = {};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
  desc.dwWidth = desc.dwHeight = 16;
  if (indexed) {
    desc.dwFlags |= DDSD_PIXELFORMAT;
    desc.ddpfPixelFormat.dwSize = sizeof desc.ddpfPixelFormat;
    desc.ddpfPixelFormat.dwFlags = DDPF_RGB | DDPF_PALETTEINDEXED8;
    desc.ddpfPixelFormat.dwRGBBitCount = 8;
  }
  IDirectDrawSurface* surface = nullptr;
  HRESULT result = draw->CreateSurface(&desc, &surface, NULL);
  EXPECT_EQ(result, DD_OK) << std::hex << "0x" << result;
  return surface;
}

IDirectDrawPalette* makePalette(IDirectDraw* draw) {
  PALETTEENTRY entries[256] = {};
  IDirectDrawPalette* palette = nullptr;
  EXPECT_EQ(draw->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &palette, NULL), DD_OK);
  return palette;
}

using Afterwards = std::vector<std::function<void()>>;

struct CallCase {
  const char* name;
  int created;
  int released;
  std::vector<const char*> left;  // creators of what is outstanding, oldest first
  std::function<void(Afterwards&)> act;  // puts its untracked cleanup in Afterwards
};

void PrintTo(const CallCase& c, std::ostream* out) { *out << c.name; }

const CallCase kCallCases[] = {
    {"DrawReleased", 1, 1, {}, [](Afterwards&) { makeDraw()->Release(); }},
    {"DrawLeft", 1, 0, {"DirectDrawCreate"},
     [](Afterwards& later) {
       IDirectDraw* draw = makeDraw();
       later.push_back([draw] { draw->Release(); });
     }},
    {"DrawHeldTwiceReleasedOnce", 1, 0, {"DirectDrawCreate"},
     [](Afterwards& later) {
       IDirectDraw* draw = makeDraw();
       draw->AddRef();
       EXPECT_EQ(draw->Release(), 1u);
       later.push_back([draw] { draw->Release(); });
     }},
    {"SurfaceAndDrawReleased", 2, 2, {},
     [](Afterwards&) {
       IDirectDraw* draw = makeDraw();
       makeSurface(draw)->Release();
       draw->Release();
     }},
    // Released in the order DirectDraw needs: Wine crashes releasing a
    // surface or a palette whose IDirectDraw is gone.
    {"SurfaceLeft", 2, 0, {"DirectDrawCreate", "CreateSurface"},
     [](Afterwards& later) {
       IDirectDraw* draw = makeDraw();
       IDirectDrawSurface* surface = makeSurface(draw);
       later.push_back([=] {
         surface->Release();
         draw->Release();
       });
     }},
    {"FailedCreateSurfaceMakesNothing", 1, 1, {},
     [](Afterwards&) {
       IDirectDraw* draw = makeDraw();
       DDSURFACEDESC desc = {};  // no dwSize: refused
       IDirectDrawSurface* surface = nullptr;
       EXPECT_NE(draw->CreateSurface(&desc, &surface, NULL), DD_OK);
       draw->Release();
     }},
    {"PaletteLeft", 2, 0, {"DirectDrawCreate", "CreatePalette"},
     [](Afterwards& later) {
       IDirectDraw* draw = makeDraw();
       IDirectDrawPalette* palette = makePalette(draw);
       later.push_back([=] {
         palette->Release();
         draw->Release();
       });
     }},
    // The surface's own release of the palette set on it is the last one.
    {"PaletteGoesWithItsSurface", 3, 3, {},
     [](Afterwards&) {
       IDirectDraw* draw = makeDraw();
       IDirectDrawSurface* surface = makeSurface(draw, true);
       IDirectDrawPalette* palette = makePalette(draw);
       EXPECT_EQ(surface->SetPalette(palette), DD_OK);
       EXPECT_EQ(palette->Release(), 1u) << "the surface was expected to hold the palette";
       surface->Release();
       draw->Release();
     }},
    // The function tables are shared, so an object made before attach goes
    // through the same redirected entries; it must not be counted.
    {"ObjectsOfAnUntrackedDrawAreNotCounted", 1, 1, {},
     [](Afterwards&) {
       auto create = reinterpret_cast<decltype(&DirectDrawCreate)>(reinterpret_cast<void*>(
           GetProcAddress(GetModuleHandleA("ddraw.dll"), "DirectDrawCreate")));
       IDirectDraw* unseen = nullptr;
       ASSERT_EQ(create(NULL, &unseen, NULL), DD_OK);
       IDirectDraw* seen = makeDraw();  // redirects the shared entries
       ASSERT_EQ(unseen->SetCooperativeLevel(NULL, DDSCL_NORMAL), DD_OK);
       makeSurface(unseen)->Release();
       makePalette(unseen)->Release();
       unseen->Release();
       seen->Release();
     }},
};

class DdrawCall : public ::testing::TestWithParam<CallCase> {};

TEST_P(DdrawCall, CountsCreatesAndReleases) {
  const CallCase& c = GetParam();
  Afterwards later;
  {
    ResourceTracker tracker;
    ASSERT_GT(tracker.attach(GetModuleHandleA(NULL)), 0);
    c.act(later);
    EXPECT_EQ(tracker.created("ddraw"), c.created) << tracker.report();
    EXPECT_EQ(tracker.released("ddraw"), c.released) << tracker.report();
    std::vector<TrackedHandle> left = tracker.outstanding();
    ASSERT_EQ(left.size(), c.left.size()) << tracker.report();
    for (size_t i = 0; i < left.size(); ++i) EXPECT_STREQ(left[i].creator, c.left[i]) << i;
  }
  for (auto& undo : later) undo();
}

INSTANTIATE_TEST_SUITE_P(Calls, DdrawCall, ::testing::ValuesIn(kCallCases),
                         [](const ::testing::TestParamInfo<CallCase>& info) {
                           return std::string(info.param.name);
                         });

// The shared function table's entries: what a tracked call changes for every
// object in the process, and detach must put back.
std::vector<void*> tableEntries(IUnknown* object, int count) {
  void** table = *reinterpret_cast<void***>(object);
  return std::vector<void*>(table, table + count);
}

TEST(DdrawTracker, PutsTheFunctionTablesBack) {
  // Made untracked, so reading their tables changes nothing.
  auto create = reinterpret_cast<decltype(&DirectDrawCreate)>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("ddraw.dll"), "DirectDrawCreate")));
  IDirectDraw* draw = nullptr;
  ASSERT_EQ(create(NULL, &draw, NULL), DD_OK);
  ASSERT_EQ(draw->SetCooperativeLevel(NULL, DDSCL_NORMAL), DD_OK);
  IDirectDrawSurface* surface = makeSurface(draw);
  IDirectDrawPalette* palette = makePalette(draw);
  ASSERT_TRUE(surface && palette);
  struct Table {
    const char* name;
    IUnknown* object;
    int entries;         // compared
    int redirected;      // by a tracked DirectDrawCreate, CreateSurface and CreatePalette
  } tables[] = {{"IDirectDraw", draw, 7, 3},
                {"IDirectDrawSurface", surface, 3, 1},
                {"IDirectDrawPalette", palette, 3, 1}};
  std::vector<std::vector<void*>> before;
  for (const Table& t : tables) before.push_back(tableEntries(t.object, t.entries));

  ResourceTracker tracker;
  ASSERT_GT(tracker.attach(GetModuleHandleA(NULL)), 0);
  IDirectDraw* tracked = makeDraw();
  makeSurface(tracked)->Release();
  makePalette(tracked)->Release();
  for (size_t i = 0; i < 3; ++i)
    EXPECT_EQ(differences(before[i], tableEntries(tables[i].object, tables[i].entries)),
              tables[i].redirected)
        << tables[i].name << " entries redirected while attached";
  tracked->Release();
  tracker.detach();
  for (size_t i = 0; i < 3; ++i)
    EXPECT_EQ(differences(before[i], tableEntries(tables[i].object, tables[i].entries)), 0)
        << tables[i].name << " entries not put back";

  // Calls made now go straight to DirectDraw and count nothing.
  makeSurface(draw)->Release();
  EXPECT_EQ(tracker.created("ddraw"), 3);
  EXPECT_EQ(tracker.released("ddraw"), 3);
  palette->Release();
  surface->Release();
  draw->Release();
}

}  // namespace
