"""The pytest plugin (enabled by installing the package): the dorvik_app
fixture and a picture of every visible form attached to a failed test."""

import base64
import os
import re
import tempfile
from pathlib import Path

import pytest

from .agent import Agent
from .errors import AgentError
from .launch import launch

# name: (help, command line option settings); each is also an ini key dorvik_NAME.
_OPTIONS = {
    "program": ("the program dorvik_app starts", {}),
    "arg": ("an argument of the program (repeatable)", {"action": "append"}),
    "env": ("NAME=VALUE in the program's environment (repeatable)", {"action": "append"}),
    "run": ("the launcher dorvik-run (default: $DORVIK_RUN, else the one on the PATH)", {}),
    "open": ("access areas to open, as dorvik-run's --open (files,lifecycle)", {}),
    "file-root": ("the directory released to the file endpoints", {}),
    "url": ("the address of the program's own agent: the program is started directly, or without"
            " --dorvik-program the one that runs there is tested", {}),
    "token": ("the token of the program's own agent (default: $DORVIK_TOKEN)", {}),
    "scope": ("one program per function, module (default) or session", {}),
    "shots": ("where the pictures of failed tests go (default: pytest's temporary directory)", {}),
}
_SCOPES = ("function", "module", "session")


def pytest_addoption(parser):
    group = parser.getgroup("dorvik", "DorvikAgent: the program under test")
    for name, (text, settings) in _OPTIONS.items():
        key = name.replace("-", "_")
        group.addoption(f"--dorvik-{name}", dest=f"dorvik_{key}", help=text, **settings)
        parser.addini(f"dorvik_{key}", text, type="args" if settings.get("action") == "append" else None)


def _setting(config, name: str):
    key = f"dorvik_{name.replace('-', '_')}"
    value = config.getoption(key)
    return value if value not in (None, []) else config.getini(key) or None


def _scope(fixture_name, config) -> str:
    scope = _setting(config, "scope") or "module"
    if scope not in _SCOPES:
        raise pytest.UsageError(f"--dorvik-scope is one of {', '.join(_SCOPES)}, not {scope!r}")
    return scope


def _environment(config) -> dict:
    environment = {}
    for entry in _setting(config, "env") or []:
        name, equals, value = entry.partition("=")
        if not equals:
            raise pytest.UsageError(f"--dorvik-env takes NAME=VALUE, not {entry!r}")
        environment[name] = value
    return environment


@pytest.fixture(scope=_scope)
def dorvik_app(request):
    """The program under test with its agent: a dorvik.Program (an Agent),
    started from --dorvik-program and --dorvik-arg, ended after the module.
    With --dorvik-url alone, the Agent of a program that runs already."""
    config = request.config
    program = _setting(config, "program")
    url = _setting(config, "url")
    token = _setting(config, "token") or os.environ.get("DORVIK_TOKEN")
    if not program and url:
        yield Agent(url, token)
        return
    if not program:
        pytest.fail(
            "dorvik_app needs --dorvik-program, or --dorvik-url of a program that runs already"
            " (or dorvik_program, dorvik_url in the ini file)",
            pytrace=False,
        )
    with launch(
        program,
        *(_setting(config, "arg") or []),
        runner=_setting(config, "run"),
        open=_setting(config, "open"),
        file_root=_setting(config, "file-root"),
        agent_url=url,
        token=token,
        env=_environment(config),
    ) as app:
        yield app


def _shots_directory(config) -> Path:
    chosen = _setting(config, "shots")
    if chosen:
        directory = Path(chosen)
    elif getattr(config, "_tmp_path_factory", None) is not None:
        directory = config._tmp_path_factory.getbasetemp() / "dorvik-shots"
    else:
        directory = Path(tempfile.mkdtemp(prefix="dorvik-shots-"))
    directory.mkdir(parents=True, exist_ok=True)
    return directory


def _file_part(text: str) -> str:
    return re.sub(r"[^A-Za-z0-9_.-]+", "_", text).strip("_")[:120]


def _attach_pictures(item, report, app) -> None:
    """Writes a PNG of every visible form and attaches it to the report: a
    section naming the files, the test's user properties (JUnit XML) and the
    extras pytest-html shows."""
    lines = []
    extras = []
    try:
        forms = [form for form in app.forms() if form.get("visible")]
    except AgentError as error:
        forms = []
        lines.append(f"no pictures: {error}")
        if hasattr(app, "running") and not app.running():
            lines.append(f"the program has ended; its last output:\n{app.output()[-3000:]}")
    directory = _shots_directory(item.config) if forms else None
    for form in forms:
        path = directory / f"{_file_part(item.nodeid)}-{_file_part(form['path'])}.png"
        try:
            png = app.screenshot(form["path"], file=path).read_bytes()
        except AgentError as error:
            lines.append(f"{form['path']}: {error}")
            continue
        lines.append(f"{form['path']}: {path}")
        item.user_properties.append(("dorvik_screenshot", str(path)))
        extras.append(
            {
                "name": form["path"],
                "format_type": "image",
                "content": base64.b64encode(png).decode(),
                "mime_type": "image/png",
                "extension": "png",
            }
        )
    report.sections.append(("dorvik screenshots", "\n".join(lines)))
    report.extras = getattr(report, "extras", []) + extras


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    outcome = yield
    report = outcome.get_result()
    app = getattr(item, "funcargs", {}).get("dorvik_app")
    if report.failed and report.when == "call" and app is not None:
        _attach_pictures(item, report, app)
