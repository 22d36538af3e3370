"""One HTTP request to the agent and its answer unwrapped from the envelope."""

import http.client
import json
import socket
import urllib.parse

from .errors import AgentError


def _param_text(value) -> str:
    if value is True:
        return "true"
    if value is False:
        return "false"
    return str(value)


def query_string(params: dict) -> str:
    """The query of PARAMS: None left out, booleans as true/false, and a
    trailing underscore dropped so that Python's keywords can be passed
    (``async_=True`` is ``async=true``, ``class_=`` is ``class=``)."""
    pairs = [
        (key[:-1] if key.endswith("_") else key, _param_text(value))
        for key, value in params.items()
        if value is not None
    ]
    return urllib.parse.urlencode(pairs, quote_via=urllib.parse.quote)


def encode_body(body):
    """The bytes and content type of a request body: a dict or list as JSON,
    a str as UTF-8 text, bytes as they are."""
    if body is None:
        return None, None
    if isinstance(body, (dict, list)):
        return json.dumps(body).encode(), "application/json"
    if isinstance(body, str):
        return body.encode(), "text/plain; charset=utf-8"
    if isinstance(body, (bytes, bytearray)):
        return bytes(body), "application/octet-stream"
    raise TypeError(f"a request body is a dict, list, str or bytes, not {type(body).__name__}")


def unwrap(status: int, content_type: str, payload: bytes):
    """The data of an answer: the envelope's data, a document that is JSON
    without an envelope, or the bytes of anything else. A refusal raises."""
    if "json" in content_type:
        try:
            answer = json.loads(payload)
        except ValueError:
            raise AgentError(status, f"the answer is not JSON: {payload[:200]!r}") from None
        if isinstance(answer, dict) and "ok" in answer:
            if answer["ok"] is not True or status >= 400:
                raise AgentError(status, str(answer.get("error", "")), answer.get("data"))
            return answer.get("data")
        if status >= 400:
            raise AgentError(status, json.dumps(answer)[:500], answer)
        return answer
    if status >= 400:
        raise AgentError(status, payload.decode("utf-8", "replace").strip())
    return payload if payload else None


class Transport:
    """Requests to one agent with its token; a connection per request, so
    that an Agent can be used from several threads at once."""

    def __init__(self, url: str, token: str | None):
        parts = urllib.parse.urlsplit(url)
        if parts.scheme not in ("http", "https") or not parts.hostname:
            raise ValueError(f"not an http or https address: {url!r}")
        self.url = url.rstrip("/")
        self._parts = parts
        self._token = token

    def _connection(self, timeout: float):
        kind = http.client.HTTPSConnection if self._parts.scheme == "https" else http.client.HTTPConnection
        return kind(self._parts.hostname, self._parts.port, timeout=timeout)

    def send(self, method: str, path: str, params: dict, body, timeout: float):
        if not path.startswith("/"):
            path = "/" + path
        target = self._parts.path.rstrip("/") + path
        query = query_string(params)
        if query:
            target += ("&" if "?" in target else "?") + query
        data, content_type = encode_body(body)
        headers = {"Accept": "application/json, */*"}
        if self._token:
            headers["Authorization"] = f"Bearer {self._token}"
        if content_type:
            headers["Content-Type"] = content_type
        connection = self._connection(timeout)
        try:
            connection.request(method.upper(), target, body=data, headers=headers)
            response = connection.getresponse()
            payload = response.read()
            return unwrap(response.status, response.getheader("Content-Type", ""), payload)
        except (OSError, http.client.HTTPException, socket.timeout) as error:
            raise AgentError(0, f"the agent at {self.url} does not answer {method} {path}: {error}") from error
        finally:
            connection.close()
