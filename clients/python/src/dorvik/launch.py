"""dorvik.launch: a program started with the agent inside it, ended on leaving."""

import contextlib
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
from pathlib import Path

from .agent import Agent
from .errors import AgentError, LaunchError
from .transport import Transport

# What dorvik-run and the probe's agent print (on standard error).
_STARTED = re.compile(r"REST service started: (\S+?)(?:,|\s|$)")
_TOKEN = re.compile(r"^dorvik-run: token (\S+)$", re.M)
_OWN_AGENT = "the program already has an agent; the probe stays out."


class Program(Agent):
    """The Agent of a program that launch started, with its process, its
    output (the launcher's and the program's) and, once ended, its exit code."""

    def __init__(self, url, token, process, log_path, timeout):
        super().__init__(url, token, timeout)
        self.process = process
        self.exit_code = None
        self._log_path = log_path
        self._final_output = None

    def attach(self, url: str, token) -> None:
        """Points this client at the agent at URL with TOKEN."""
        self._transport = Transport(url, token)

    @property
    def pid(self) -> int:
        return self.process.pid

    def running(self) -> bool:
        return self.process.poll() is None

    def output(self) -> str:
        if self._final_output is not None:
            return self._final_output
        return Path(self._log_path).read_text(errors="replace")

    def end(self, grace: float = 10.0) -> int:
        """Ends the program (TERM, KILL after GRACE seconds) and answers its
        exit code, 128+N for an end by signal N as a shell reports it."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(grace)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        code = self.process.returncode
        self.exit_code = 128 - code if code < 0 else code
        return self.exit_code

    def _close_output(self):
        if self._final_output is None:
            self._final_output = self.output()
            # The file holds the token.
            Path(self._log_path).unlink(missing_ok=True)


def find_runner(runner=None) -> str:
    """dorvik-run: RUNNER, else $DORVIK_RUN, else the one on the PATH."""
    found = runner or os.environ.get("DORVIK_RUN") or shutil.which("dorvik-run")
    if not found:
        raise LaunchError("dorvik-run not found: pass runner=, set DORVIK_RUN or put it on the PATH")
    return str(found)


def _areas(open_areas) -> str:
    if isinstance(open_areas, str):
        return open_areas
    if isinstance(open_areas, dict):
        return ",".join(f"{area}={level}" for area, level in open_areas.items())
    return ",".join(open_areas)


def _runner_command(program, args, runner, port, open_areas, file_root, bind, token):
    command = [find_runner(runner), "--port", str(port)]
    if token:
        command += ["--token", token]
    if bind:
        command += ["--bind", bind]
    if open_areas:
        command += ["--open", _areas(open_areas)]
    if file_root is not None:
        command += ["--file-root", str(file_root)]
    return command + [str(program), *map(str, args)]


def _environment(env):
    merged = dict(os.environ)
    for key, value in (env or {}).items():
        if value is None:
            merged.pop(key, None)
        else:
            merged[key] = str(value)
    return merged


def _agent_address(output: str, agent_url):
    """The address and token the output names, or None while it names none."""
    if agent_url:
        return agent_url, None
    if _OWN_AGENT in output:
        raise LaunchError(
            "the program has an agent of its own, so dorvik-run's probe stays out: "
            "pass agent_url= (and token=) of the program's agent"
        )
    started = _STARTED.search(output)
    if not started:
        return None
    url = started.group(1).replace("//0.0.0.0:", "//127.0.0.1:")
    token = _TOKEN.search(output)
    return url, token.group(1) if token else None


def _wait_for_agent(program: Program, agent_url, token, deadline: float):
    """Polls the output and then the agent until it answers, and points
    PROGRAM at it."""
    while True:
        if not program.running():
            raise LaunchError(f"the program ended with {program.end()} before its agent answered")
        address = _agent_address(program.output(), agent_url)
        if address:
            url, printed_token = address
            program.attach(url, token or printed_token)
            try:
                program.call("GET", "/nop")
                return
            except AgentError as error:
                if error.status:
                    raise LaunchError(f"the agent at {url} refuses us: {error}") from error
        if time.monotonic() > deadline:
            raise LaunchError("the agent did not answer in time")
        time.sleep(0.1)


@contextlib.contextmanager
def launch(
    program,
    *args,
    port: int = 0,
    open=None,
    file_root=None,
    bind=None,
    token=None,
    runner=None,
    env=None,
    cwd=None,
    agent_url=None,
    start_timeout: float = 60.0,
    timeout: float = 30.0,
):
    """Starts PROGRAM with ARGS through dorvik-run (a free port unless PORT,
    a fresh token unless TOKEN; OPEN names the access areas to open, as
    ``"files,lifecycle"``, a list or ``{"control": "readonly"}``; FILE_ROOT
    the released directory), waits until its agent answers and yields a
    Program (an Agent). On leaving the program is ended and its exit code
    kept in ``exit_code``.

    A program that carries an agent of its own is started directly: AGENT_URL
    and TOKEN name where its agent answers.
    """
    if agent_url:
        command = [str(program), *map(str, args)]
    else:
        command = _runner_command(program, args, runner, port, open, file_root, bind, token)
    log = tempfile.NamedTemporaryFile(prefix="dorvik-launch-", suffix=".log", delete=False)
    try:
        process = subprocess.Popen(
            command, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT, env=_environment(env), cwd=cwd
        )
    except OSError as error:
        log.close()
        Path(log.name).unlink(missing_ok=True)
        raise LaunchError(f"cannot start {command[0]}: {error}") from error
    log.close()
    app = Program(agent_url or "http://127.0.0.1", token, process, log.name, timeout)
    try:
        try:
            _wait_for_agent(app, agent_url, token, time.monotonic() + start_timeout)
        except LaunchError as error:
            app.end()
            raise LaunchError(f"{error}; the output:\n{app.output()[-4000:]}") from None
        yield app
    finally:
        app.end()
        app._close_output()
