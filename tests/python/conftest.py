"""Shared by the client's tests: the launcher and the programs they start."""

import os

import pytest

import dorvik

pytest_plugins = ["pytester"]

DESIGNER = os.environ.get("DESIGNER", "/usr/lib/qt6/bin/designer")


@pytest.fixture(scope="session")
def probe_env() -> dict:
    """The environment of a program under dorvik-run: the X display, and a
    sanitizer's runtime before an instrumented probe (PROBE_PRELOAD)."""
    env = {"QT_QPA_PLATFORM": "xcb"}
    if os.environ.get("PROBE_PRELOAD"):
        env["LD_PRELOAD"] = os.environ["PROBE_PRELOAD"]
    return env


@pytest.fixture(scope="session")
def designer_path() -> str:
    if not os.access(DESIGNER, os.X_OK):
        pytest.skip(f"Qt Designer is not installed at {DESIGNER}")
    return DESIGNER


def png_size(png: bytes) -> tuple[int, int]:
    """Width and height from a PNG's header, after checking its signature."""
    assert png.startswith(dorvik.PNG_SIGNATURE), png[:16]
    assert png[12:16] == b"IHDR"
    return int.from_bytes(png[16:20], "big"), int.from_bytes(png[20:24], "big")
