#!/usr/bin/env bash
# Prints the CMake option that puts ccache in front of the compiler, when it
# is there. Paths are taken relative to the project, so a fresh clone in
# another folder reuses what an earlier build of the same sources compiled.
if command -v ccache >/dev/null 2>&1; then
  echo "-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
fi
