"""dorvik.Agent: the agent's REST interface, one method per operation.

Every method answers the ``data`` of the agent's envelope (or the value
the operation is about); a refusal raises ``AgentError`` with the agent's
own text. Where an operation takes ``name`` it also takes ``ref=``, the
ref of an element from ``snapshot()`` or ``find()``. ``async_=True`` asks
for 202: the answer comes at once, before the work is done.
"""

import base64
import json
from pathlib import Path

from .transport import Transport

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


class Agent:
    """A client of the agent at URL with TOKEN (None for an agent without
    authentication). TIMEOUT is the seconds a call waits for its answer."""

    def __init__(self, url: str = "http://127.0.0.1:8080", token: str | None = None, timeout: float = 30.0):
        self._transport = Transport(url, token)
        self.timeout = timeout

    @property
    def url(self) -> str:
        return self._transport.url

    def __repr__(self) -> str:
        return f"{type(self).__name__}({self.url!r})"

    # Any endpoint, also those added after this client was written.
    def call(self, method: str, path: str, /, body=None, **params):
        """METHOD PATH with PARAMS as the query (None left out, ``async_=``
        for ``async``) and BODY (a dict or list as JSON, a str as text,
        bytes as they are)."""
        return self._transport.send(method, path, params, body, self.timeout)

    def _get(self, endpoint, /, **params):
        return self.call("GET", endpoint, **params)

    def _post(self, endpoint, /, body=None, **params):
        return self.call("POST", endpoint, body, **params)

    # The system and the program.
    def nop(self):
        return self._get("/nop")

    def ping(self) -> dict:
        return self._get("/ping")

    def time(self) -> dict:
        return self._get("/time")

    def responsive(self, timeout=None) -> dict:
        """Whether the main thread takes work within TIMEOUT ms; answered even while it is stuck."""
        return self._get("/responsive", timeout=timeout)

    def machine(self) -> dict:
        return self._get("/machine")

    def openapi(self) -> dict:
        return self._get("/openapi.json")

    # What is on the screen.
    def snapshot(self, form=None, **params) -> str:
        """The compact text of a form (the active or main one when omitted),
        one line per element with its ref; ``all=True``, ``root=``,
        ``filter=``, ``depth=``, ``max=``."""
        return self._get("/snapshot", form=form, **params)["text"]

    def find(self, text: str, **params) -> list:
        """The elements on every visible form whose name, text or value
        matches TEXT: each as ``{"form": ..., "line": ...}``."""
        return self._get("/find", text=text, **params)["matches"]

    def components(self, name=None, *, ref=None, **params) -> dict:
        return self._get("/components", name=name, ref=ref, **params)

    def forms(self) -> list:
        """Every form the program has, without their controls' details."""
        return self._get("/components", depth=1)["forms"]

    def objects(self, **params) -> dict:
        return self._get("/objects", **params)

    def component(self, name=None, *, ref=None, **params) -> dict:
        return self._get("/component", name=name, ref=ref, **params)

    def actions(self, **params) -> dict:
        return self._get("/actions", **params)

    # Item views: tables, trees, lists, a combo box's list.
    def items(self, name=None, *, ref=None, **params) -> dict:
        """A page of the view's rows: ``headers``, ``total`` and ``rows``
        (cells, bounds, states); ``parent=`` (a row path such as "2/0" or
        texts such as "Fruit/Apple"), ``offset=``, ``limit=``, ``columns=``,
        ``role=``, ``deep=``, ``fetch=``."""
        return self._get("/items", name=name, ref=ref, **params)

    def find_items(self, name=None, text=None, *, ref=None, **params) -> list:
        """The rows whose cell text matches TEXT, each with its row ``path``;
        ``match=`` (contains, exact, regex), ``column=``, ``deep=``."""
        return self._get("/items/find", name=name, ref=ref, text=text, **params)["matches"]

    def operate_item(self, name=None, op=None, *, ref=None, **params) -> dict:
        """OP (click, doubleclick, rightclick, select, check, uncheck, expand,
        collapse, edit with ``value=``, scroll) on the item given by ``row=``
        (and ``parent=``, ``column=``) or ``path=``."""
        return self._post("/item", name=name, ref=ref, op=op, **params)

    # Below this point the class body's "property" is this method, not the builtin.
    def property(self, name=None, prop=None, *, ref=None, **params):
        """The value of property PROP of NAME (bytes with ``raw=True``)."""
        answer = self._get("/property", name=name, ref=ref, prop=prop, **params)
        return answer["value"] if isinstance(answer, dict) else answer

    def set_property(self, name=None, prop=None, value=None, *, ref=None, body=None, **params):
        """Sets PROP to VALUE (a list of lines or a picture's Base64 as BODY)
        and answers the value read back from the object."""
        return self._post("/property", body, name=name, ref=ref, prop=prop, value=value, **params)["value"]

    def clear_property(self, name=None, prop=None, *, ref=None, **params) -> dict:
        return self.call("DELETE", "/property", name=name, ref=ref, prop=prop, **params)

    def screenshot(self, name=None, *, ref=None, active=None, file=None):
        """The PNG of a form or element (``active=True``: the active form) as
        bytes; with FILE written there, and the path answered."""
        png = self._get("/screenshot", name=name, ref=ref, active=active, raw=True)
        if file is None:
            return png
        path = Path(file)
        path.write_bytes(png)
        return path

    # Operating the program.
    def click(self, name=None, *, ref=None, async_=None, **params) -> dict:
        """Clicks NAME; ``button=``, ``double=``, ``modifiers=`` ("ctrl,shift"),
        ``x=``/``y=``, ``settle=`` (ms of quiet, then the answer's ``effects``)."""
        return self._post("/click", name=name, ref=ref, async_=async_, **params)

    def action(self, name: str, *, async_=None, **params) -> dict:
        return self._post("/action", name=name, async_=async_, **params)

    def key(self, name=None, *, ref=None, text=None, key=None, **params) -> dict:
        """Types TEXT, or sends one KEY (Return, Tab, F4, ...), into NAME;
        ``keys="Ctrl+S"`` sends chords as shortcuts fire from the keyboard."""
        return self._post("/key", name=name, ref=ref, text=text, key=key, **params)

    # Menus and tooltips.
    def menus(self, name=None, *, ref=None) -> dict:
        """A form's menu bar and the open context menu as trees."""
        return self._get("/menus", name=name, ref=ref)

    def choose_menu(self, path: str, **params) -> dict:
        """Chooses the entry at PATH ("File/Open..."), after the answer."""
        return self._post("/menu", path=path, **params)

    def tooltip(self) -> dict:
        return self._get("/tooltip")

    # Signals, events, messages, methods, several requests in one.
    def signals(self, name=None, *, ref=None) -> dict:
        return self._get("/signals", name=name, ref=ref)

    def subscribe(self, name=None, signal=None, *, ref=None) -> dict:
        """Each emission of SIGNAL ("valueChanged(int)") becomes an event."""
        return self._post("/subscriptions", name=name, ref=ref, signal=signal)

    def unsubscribe(self, id_: int) -> dict:
        return self.call("DELETE", "/subscriptions", id=id_)

    def events(self, since: int = 0, *, wait=None, max_=None) -> dict:
        """The events after serial SINCE (``next`` is the one to pass next
        time); WAIT ms for the first when none is there."""
        seconds = self.timeout if wait is None else max(self.timeout, wait / 1000 + 10)
        return self._transport.send("GET", "/events", dict(since=since, wait=wait, max=max_), None, seconds)

    def messages(self, **params) -> list:
        """The program's qDebug/qWarning/... lines; ``level=``, ``category=``,
        ``text=``, ``since=``."""
        return self._get("/messages", **params)["messages"]

    def invoke(self, name=None, method=None, *args, ref=None):
        """Calls METHOD of NAME with ARGS; answers its return value as text."""
        return self._post("/invoke", name=name, ref=ref, method=method, args=json.dumps(list(args)))["returned"]

    def batch(self, steps: list, *, continue_=None) -> dict:
        """STEPS ({"method", "path", "params", "body", "waitMs"}) in one request."""
        return self._post("/batch", list(steps), continue_=continue_)

    def mouse(self, x=None, y=None, *, name=None, ref=None, click=None) -> dict:
        """Moves the pointer to X, Y (or the centre of NAME) and clicks with
        CLICK (left, right or middle) when given."""
        return self._post("/mouse", x=x, y=y, name=name, ref=ref, click=click)

    def mouse_position(self) -> dict:
        return self._get("/mouse")

    def window(self, name=None, *, ref=None, state=None, foreground=None) -> dict:
        """A window's state; with STATE or FOREGROUND it is changed first."""
        if state is None and foreground is None:
            return self._get("/window", name=name, ref=ref)
        return self._post("/window", name=name, ref=ref, state=state, foreground=foreground)

    def focus(self, name=None, *, ref=None) -> dict:
        """Where the focus is; with NAME it is moved there first."""
        if name is None and ref is None:
            return self._get("/focus")
        return self._post("/focus", name=name, ref=ref)

    def wait(self, name=None, *, ref=None, state=None, idle=None, exception=None, timeout=None, **params) -> dict:
        """Waits on the agent's side for a condition; TIMEOUT in milliseconds:
        a state, ``prop=``/``value=``/``match=``, ``text=``, ``forms=``.
        A condition not met raises AgentError with status 408."""
        seconds = self.timeout if timeout is None else max(self.timeout, timeout / 1000 + 10)
        params = dict(name=name, ref=ref, state=state, idle=idle, exception=exception, timeout=timeout, **params)
        return self._transport.send("GET", "/wait", params, None, seconds)

    # Datasets.
    def dataset(self, name: str, **params) -> dict:
        """Fields and rows (``max=``, ``skip=``); ``at="current"`` gives only
        the record the program is on, as ``record``."""
        return self._get("/dataset", name=name, **params)

    def dataset_op(self, name: str, op: str, values: dict | None = None, **params) -> dict:
        """An operation on a dataset: first, prior, next, last, goto (``row=``),
        locate, insert, edit, post, cancel, delete or refresh; VALUES are the
        field values of locate, insert and edit."""
        return self._post("/dataset", values, name=name, op=op, **params)

    # Dialogs, answered in advance.
    def answer_dialogs(self, answer: str, *, times=None, name=None) -> dict:
        """Answers the next dialogs (of class or name NAME) with ANSWER (ok,
        yes, no, cancel, ...; none takes the standing answer down)."""
        return self._post("/dialogs", answer=answer, times=times, name=name)

    def dialogs(self, max=None) -> dict:
        """The log of answered dialogs and the standing answer."""
        return self._get("/dialogs", max=max)

    def clear_dialogs(self) -> dict:
        return self.call("DELETE", "/dialogs")

    # Exceptions.
    def exceptions(self, max=None) -> dict:
        return self._get("/exceptions", max=max)

    def clear_exceptions(self) -> dict:
        return self.call("DELETE", "/exceptions")

    def resume(self) -> dict:
        """Lets a program go that an unhandled exception holds."""
        return self._post("/resume")

    # Files below the released directory (the files area must be open).
    def read_file(self, path: str) -> bytes:
        return self._get("/file", path=path, raw=True) or b""

    def read_text(self, path: str, encoding=None) -> str:
        return self._get("/file", path=path, encoding=encoding)["content"]

    def write_file(self, path: str, content: str | bytes) -> dict:
        return self._file_body("PUT", path, content)

    def append_file(self, path: str, content: str | bytes) -> dict:
        return self._file_body("POST", path, content)

    def _file_body(self, method, path, content):
        if isinstance(content, (bytes, bytearray)):
            return self.call(method, "/file", base64.b64encode(content).decode(), path=path, encoding="base64")
        return self.call(method, "/file", content, path=path)

    def delete_file(self, path: str) -> dict:
        return self.call("DELETE", "/file", path=path)

    def directory(self, path: str = "", **params) -> dict:
        return self._get("/directory", path=path, **params)

    def create_directory(self, path: str) -> dict:
        return self._post("/directory", path=path)

    def delete_directory(self, path: str, *, recursive=None) -> dict:
        return self.call("DELETE", "/directory", path=path, recursive=recursive)

    def rename(self, path: str, to: str) -> dict:
        return self._post("/rename", path=path, to=to)

    def copy(self, path: str, to: str) -> dict:
        return self._post("/copy", path=path, to=to)

    # The program's life (the lifecycle area must be open).
    def terminate(self, *, force=None, delay=None) -> dict:
        return self._post("/terminate", force=force, delay=delay)

    def restart(self, *, force=None, delay=None) -> dict:
        return self._post("/restart", force=force, delay=delay)
