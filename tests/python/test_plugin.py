"""The pytest plugin as a user meets it: installed, found through its entry
point by a pytest run of its own, with dorvik_app from the command line
and the pictures of the visible forms attached to a failed test only."""

import xml.etree.ElementTree as ElementTree
from pathlib import Path

from conftest import png_size

TWO_TESTS = """
def test_passes(dorvik_app):
    assert dorvik_app.ping()["application"] == "designer"

def test_fails(dorvik_app):
    dorvik_app.wait("NewForm", state="visible", timeout=20000)
    assert dorvik_app.ping()["application"] == "something else"
"""


def screenshot_properties(report: Path) -> dict:
    cases = ElementTree.parse(report).getroot().iter("testcase")
    return {
        case.get("name"): [prop.get("value") for prop in case.iter("property") if prop.get("name") == "dorvik_screenshot"]
        for case in cases
    }


def test_a_failed_test_carries_a_picture_of_every_visible_form(pytester, designer_path, probe_env):
    pytester.makepyfile(test_inner=TWO_TESTS)
    shots = pytester.path / "shots"
    env_options = [f"--dorvik-env={name}={value}" for name, value in probe_env.items()]
    result = pytester.runpytest_subprocess(
        f"--dorvik-program={designer_path}", f"--dorvik-shots={shots}", "--junitxml=report.xml", *env_options
    )
    result.assert_outcomes(passed=1, failed=1)
    result.stdout.fnmatch_lines(["*- dorvik screenshots -*", "MDIWindow: *.png", "(NewForm)[[]0[]]: *.png"])

    pictures = screenshot_properties(pytester.path / "report.xml")
    assert pictures["test_passes"] == []
    assert sorted(Path(path).name for path in pictures["test_fails"]) == [
        "test_inner.py_test_fails-MDIWindow.png",
        "test_inner.py_test_fails-NewForm_0.png",
    ]
    for path in pictures["test_fails"]:
        assert Path(path).parent == shots
        width, height = png_size(Path(path).read_bytes())
        assert width > 0 and height > 0


def test_dorvik_app_without_a_program_says_what_it_needs(pytester):
    pytester.makepyfile(test_inner="def test_needs_program(dorvik_app):\n    pass\n")
    result = pytester.runpytest_subprocess()
    result.assert_outcomes(errors=1)
    result.stdout.fnmatch_lines(["*dorvik_app needs --dorvik-program, or --dorvik-url of a program that runs already*"])
