"""Client of DorvikAgent: drive a running Qt Widgets program from Python.

    with dorvik.launch("/usr/lib/qt6/bin/designer") as app:
        print(app.snapshot())

``Agent`` talks to an agent that runs already, ``launch`` starts a program
with one, and the pytest plugin offers both as the ``dorvik_app`` fixture.
"""

from .agent import PNG_SIGNATURE, Agent
from .errors import AgentError, LaunchError
from .launch import Program, launch
from .polling import wait_until

__all__ = ["Agent", "AgentError", "LaunchError", "PNG_SIGNATURE", "Program", "launch", "wait_until"]
__version__ = "0.1.0"
