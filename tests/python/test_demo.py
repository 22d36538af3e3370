"""Stock Manager through the plugin's dorvik_app fixture (one program for the
module): a new article through its action, the about box answered in
advance, a dataset edit read back through the data-aware editor, a picture,
refs from the snapshot, and refusals raised with the agent's own text."""

import re

import pytest
from conftest import png_size

import dorvik

ARTICLES = "cdsArticle"


def record_count(app) -> int:
    return app.dataset(ARTICLES, at="current")["recordCount"]


def test_new_article_through_its_action(dorvik_app):
    numbers = [row["Number"] for row in dorvik_app.dataset(ARTICLES)["rows"]]
    assert dorvik_app.action("actNew") == {"name": "actNew", "executed": True}
    current = dorvik_app.dataset(ARTICLES, at="current")
    assert current["recordCount"] == len(numbers) + 1
    assert current["record"]["Number"] == max(numbers) + 1
    assert current["record"]["Description"] == "New article"
    assert dorvik_app.property("edtDescription", "text") == "New article"


def test_about_box_answered_in_advance(dorvik_app):
    dorvik_app.clear_dialogs()
    dorvik_app.answer_dialogs("ok", name="AboutForm", times=1)
    # 202: the click comes back before the modal box opens.
    assert dorvik_app.click("btnAbout", async_=True) == {"name": "btnAbout", "queued": True}
    log = dorvik.wait_until(lambda: (log := dorvik_app.dialogs())["count"] == 1 and log, what="the answered box")
    assert log["caught"][0]["formClass"] == "TAboutForm"
    assert log["remaining"] == 0
    assert dorvik_app.wait("AboutForm", state="gone", timeout=10000)["met"] is True
    assert dorvik_app.ping()["formCount"] == 1


def test_a_program_at_rest_is_responsive(dorvik_app):
    answer = dorvik_app.responsive(timeout=2000)
    assert answer["responsive"] is True
    assert answer["timeout"] == 2000
    assert answer["runningMs"] is None


def test_dataset_edit_is_read_back(dorvik_app):
    found = dorvik_app.dataset_op(ARTICLES, "locate", {"Number": 1010})
    assert found["found"] is True
    edited = dorvik_app.dataset_op(ARTICLES, "edit", {"Description": "Load cell 6 kg, sealed", "Stock": 14})
    assert edited["state"] == "dsBrowse", "the edit with values is posted"
    record = dorvik_app.dataset(ARTICLES, at="current")["record"]
    assert (record["Number"], record["Description"], record["Stock"]) == (1010, "Load cell 6 kg, sealed", 14)
    [row] = [row for row in dorvik_app.dataset(ARTICLES)["rows"] if row["Number"] == 1010]
    assert row == record
    assert dorvik_app.property("edtDescription", "text") == "Load cell 6 kg, sealed"


def test_a_grid_cell_found_edited_and_read_back(dorvik_app):
    [match] = dorvik_app.find_items("grdArticles", "1402", column=0, match="exact")
    page = dorvik_app.items("grdArticles", limit=1)
    shown = page["headers"].index("Price")
    done = dorvik_app.operate_item("grdArticles", "edit", row=match["path"], column=page["columns"][shown], value="401.25")
    assert done["value"] == dorvik_app.items("grdArticles", offset=match["path"], limit=1)["rows"][0]["cells"][shown]
    assert dorvik_app.dataset_op(ARTICLES, "locate", {"Number": 1402})["record"]["Price"] == 401.25


def test_a_batch_a_wait_and_the_events_of_a_subscription(dorvik_app):
    subscription = dorvik_app.subscribe("edtStock", "textChanged")
    since = dorvik_app.events(since=2**63)["lastSerial"]
    steps = [
        {"method": "POST", "path": "/dataset", "params": {"name": ARTICLES, "op": "locate"}, "body": {"Number": 1010}},
        {"method": "POST", "path": "/dataset", "params": {"name": ARTICLES, "op": "edit"}, "body": {"Stock": 23}},
    ]
    assert [step["status"] for step in dorvik_app.batch(steps)["steps"]] == [200, 200]
    assert dorvik_app.wait("edtStock", prop="text", value="23", timeout=5000)["met"] is True
    seen = dorvik_app.events(since=since, wait=5000)["events"]
    assert ["23"] in [event["args"] for event in seen if event["kind"] == "signal"]
    dorvik_app.unsubscribe(subscription["id"])


def test_screenshot_as_bytes_and_as_file(dorvik_app, tmp_path):
    bounds = dorvik_app.window("MainForm")["bounds"]
    size = (bounds["width"], bounds["height"])
    assert png_size(dorvik_app.screenshot("MainForm")) == size
    saved = dorvik_app.screenshot(active=None, name="MainForm", file=tmp_path / "main.png")
    assert saved == tmp_path / "main.png"
    assert png_size(saved.read_bytes()) == size


def test_refs_of_the_snapshot_and_find_drive_the_program(dorvik_app):
    new_button = re.search(r'- button "New" \[ref=(e\d+)\]', dorvik_app.snapshot())
    assert new_button, "the New button in the main form's snapshot"
    before = record_count(dorvik_app)
    assert dorvik_app.click(ref=new_button.group(1))["path"].endswith(".btnNew")
    assert record_count(dorvik_app) == before + 1
    [about] = dorvik_app.find("About", role="button")
    assert about["form"] == "MainForm" and about["line"].startswith('- button "About ..." [ref=e')


def test_the_fixture_with_only_an_address_tests_the_program_running_there(dorvik_app, pytester):
    pytester.makepyfile(
        test_inner="""
def test_on_the_running_demo(dorvik_app):
    assert type(dorvik_app).__name__ == "Agent"
    assert dorvik_app.ping()["application"] == "StockManager"
"""
    )
    result = pytester.runpytest_subprocess(f"--dorvik-url={dorvik_app.url}")
    result.assert_outcomes(passed=1)
    assert dorvik_app.running(), "the program the outer fixture started"


REFUSALS = [
    pytest.param(lambda app: app.click("btnNoSuch"), 404, "No such control: btnNoSuch", id="unknown control"),
    pytest.param(lambda app: app.action("actNoSuch"), 404, "No such action: actNoSuch", id="unknown action"),
    pytest.param(lambda app: app.call("GET", "/nosuch"), 404, "No such endpoint: /nosuch", id="unknown endpoint"),
    pytest.param(lambda app: app.component(), 400, "Parameter name is required.", id="missing parameter"),
    pytest.param(
        lambda app: app.dataset_op(ARTICLES, "fly"),
        400,
        "Unknown operation: fly (allowed: first, prior, next, last, goto, locate, insert, edit, post, cancel,"
        " delete, refresh)",
        id="unknown dataset operation",
    ),
    pytest.param(
        lambda app: app.read_text("notes.txt"),
        403,
        "Closed: /file is not released in this installation.",
        id="closed area",
    ),
    pytest.param(
        lambda app: app.wait("AboutForm", state="visible", timeout=200),
        408,
        "Condition not met within 200 ms.",
        id="wait not met",
    ),
    pytest.param(lambda app: dorvik.Agent(app.url, "not-the-token").ping(), 401, "Not authorized.", id="wrong token"),
]


@pytest.mark.parametrize("request_, status, message", REFUSALS)
def test_a_refused_request_raises_with_the_agents_text(dorvik_app, request_, status, message):
    with pytest.raises(dorvik.AgentError) as refused:
        request_(dorvik_app)
    assert (refused.value.status, refused.value.message) == (status, message)
    assert str(refused.value) == f"{status}: {message}"


def test_an_agent_that_does_not_answer_raises_with_status_zero():
    with pytest.raises(dorvik.AgentError) as refused:
        dorvik.Agent("http://127.0.0.1:1", "token").ping()
    assert refused.value.status == 0
    assert "does not answer GET /ping" in refused.value.message
