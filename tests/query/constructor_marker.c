// SPDX-License-Identifier: GPL-3.0-or-later
/* A shared library whose constructor leaves the file that VINTREL_CONSTRUCTOR_MARKER names: a
 * test sees whether anything loaded it, as a driver manager loads a driver. */
#include <stdio.h>
#include <stdlib.h>

__attribute__((constructor)) static void LeaveMark(void) {
  const char* marker = getenv("VINTREL_CONSTRUCTOR_MARKER");
  if (!marker || !*marker) return;
  FILE* file = fopen(marker, "w");
  if (file) {
    fputs("loaded\n", file);
    fclose(file);
  }
}
