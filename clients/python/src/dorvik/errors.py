"""What a failed call raises."""


class AgentError(Exception):
    """The agent refused a request or could not be reached.

    ``status`` is the HTTP status (0 when no answer came at all), ``message``
    the agent's own text, ``data`` what the answer carried besides (for
    instance ``{"met": false, "waitedMs": 5001}`` of a wait that timed out).
    """

    def __init__(self, status: int, message: str, data=None):
        super().__init__(f"{status}: {message}" if status else message)
        self.status = status
        self.message = message
        self.data = data


class LaunchError(RuntimeError):
    """A program started through ``dorvik.launch`` did not come up with an agent."""
