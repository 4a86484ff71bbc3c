/* huevox2-bare: the benchmark's yardstick, a plain C loop that does what a
 * pass must and nothing else.
 *
 *   huevox2-bare ARCHIVE MAP DELTA PLAN
 *
 * Maps ARCHIVE (shared, writable) and MAP (read-only), stores for every
 * record with a positive position the byte that PLAN gives it (512 bytes:
 * the table of turn 0, then of turn 1, by base index, as `huevox2-bench
 * plan` writes them from the program's own recolouring plan) at position +
 * DELTA - 1, then makes the archive durable with one fsync. No probe, no
 * check beyond staying inside the file, no C++ runtime. Exit status 1 at a
 * record that lands outside the file or stores colour 0. */
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

static void fail(const char* what) {
  perror(what);
  exit(2);
}

int main(int argc, char** argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: huevox2-bare ARCHIVE MAP DELTA PLAN\n");
    return 2;
  }
  const long long delta = atoll(argv[3]);

  unsigned char plan[2][256];
  const int planFile = open(argv[4], O_RDONLY);
  if (planFile < 0) fail(argv[4]);
  if (read(planFile, plan, sizeof plan) != (ssize_t)sizeof plan) fail(argv[4]);
  close(planFile);

  const int archive = open(argv[1], O_RDWR);
  if (archive < 0) fail(argv[1]);
  struct stat archiveStat;
  if (fstat(archive, &archiveStat) != 0) fail(argv[1]);
  const long long size = archiveStat.st_size;
  unsigned char* const bytes =
      mmap(NULL, (size_t)size, PROT_READ | PROT_WRITE, MAP_SHARED, archive, 0);
  if (bytes == MAP_FAILED) fail(argv[1]);

  const int map = open(argv[2], O_RDONLY);
  if (map < 0) fail(argv[2]);
  struct stat mapStat;
  if (fstat(map, &mapStat) != 0) fail(argv[2]);
  const size_t records = (size_t)mapStat.st_size / 5;
  const unsigned char* records5 = NULL;
  if (records > 0) {
    records5 = mmap(NULL, (size_t)mapStat.st_size, PROT_READ, MAP_PRIVATE, map, 0);
    if (records5 == MAP_FAILED) fail(argv[2]);
  }

  unsigned turn = 0;
  for (size_t i = 0; i < records; ++i) {
    const unsigned char* r = records5 + i * 5;
    const int32_t position = (int32_t)((uint32_t)r[0] | (uint32_t)r[1] << 8 | (uint32_t)r[2] << 16 |
                                       (uint32_t)r[3] << 24);
    if (position <= 0) continue;
    const long long at = position + delta - 1;
    if (at < 0 || at >= size || r[4] == 0) return 1;
    bytes[at] = plan[turn][r[4] - 1];
    turn ^= 1u;
  }
  if (fsync(archive) != 0) fail("fsync");
  return 0;
}
