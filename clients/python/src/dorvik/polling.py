"""Polling on the client's side, for states the agent has no wait for."""

import time


def wait_until(check, timeout: float = 10.0, interval: float = 0.1, what: str = "the condition"):
    """Calls CHECK until it answers something true and answers that; after
    TIMEOUT seconds raises TimeoutError naming WHAT."""
    end = time.monotonic() + timeout
    while True:
        result = check()
        if result:
            return result
        if time.monotonic() > end:
            raise TimeoutError(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)
