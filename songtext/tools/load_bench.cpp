// The time songtext takes to load a 1 MB lyrics file: the one render that
// finds a new title, reads the file and fills the list. Run by ./run bench
// on the x86_64 twin:  songtext_load_bench DLL
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "player.h"
#include "vis_library.h"
#include "vis_session.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: songtext_load_bench songtext.dll\n");
    return 2;
  }
  // A copy in a folder of its own, with the lyrics beside it and the settings
  // it writes kept away from anyone else's.
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  std::string folder = std::string(temp) + "songtext-load-bench-" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(folder.c_str(), NULL);
  std::string dll = folder + "\\songtext.dll";
  if (!CopyFileA(argv[1], dll.c_str(), FALSE)) {
    fprintf(stderr, "cannot copy %s\n", argv[1]);
    return 1;
  }
  std::string lyrics;
  int lines = 0;
  char line[96];
  while (lyrics.size() < (1u << 20)) {
    snprintf(line, sizeof line, "[%02d:%02d]Line %d of a long song, sung at its own second\r\n",
             (lines / 60) % 100, lines % 60, lines);
    lyrics += line;
    ++lines;
  }
  std::string lyricsPath = folder + "\\long.TXT";
  HANDLE f = CreateFileA(lyricsPath.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  DWORD written = 0;
  WriteFile(f, lyrics.data(), (DWORD)lyrics.size(), &written, NULL);
  CloseHandle(f);

  Player player;
  VisLibrary library;
  std::string error;
  if (!player.create(GetModuleHandleA(NULL)) || !library.load(dll, &error)) {
    fprintf(stderr, "cannot start: %s\n", error.c_str());
    return 1;
  }
  VisSession session(library.modules()[0], player.window(), library.instance());
  if (session.init() != 0) return 1;
  AnalysisBlock block = {};
  PlayerTitle title;
  title.path = folder + "\\long.mp3";
  title.showPath = true;
  std::vector<double> ms;
  LARGE_INTEGER frequency, before, after;
  QueryPerformanceFrequency(&frequency);
  for (int i = 0; i < 7; ++i) {
    title.state = i % 2 ? PlayState::Paused : PlayState::Playing;   // a new title each time
    player.setTitle(title);
    QueryPerformanceCounter(&before);
    session.render(block);
    QueryPerformanceCounter(&after);
    ms.push_back((after.QuadPart - before.QuadPart) * 1000.0 / frequency.QuadPart);
    session.pumpMessages();
  }
  session.quit();
  library.unload();
  player.destroy();
  DeleteFileA(lyricsPath.c_str());
  DeleteFileA((folder + "\\plugin.ini").c_str());
  DeleteFileA(dll.c_str());
  RemoveDirectoryA(folder.c_str());
  std::sort(ms.begin(), ms.end());
  printf("songtext: loading a %.1f MB lyrics file of %d lines: median %.1f ms, worst %.1f ms "
         "(%zu loads)\n", lyrics.size() / 1048576.0, lines, ms[ms.size() / 2], ms.back(), ms.size());
  return 0;
}
