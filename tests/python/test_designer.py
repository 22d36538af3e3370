"""Qt Designer, a program that knows nothing of the agent, through
dorvik.launch: dorvik-run's probe with a free port and a fresh token, the
released directory read-only, the start dialog closed through a ref, and the
end of the launch ending Designer with its exit code."""

import pytest
from conftest import png_size

import dorvik


@pytest.fixture(scope="module")
def designer(designer_path, probe_env):
    with dorvik.launch(designer_path, env=probe_env, open="files=readonly", file_root=".") as app:
        yield app
    # Ended by TERM, which the launcher forwards and reports as a shell does.
    assert app.exit_code == 143
    assert not app.running()


def find_node(node, test):
    if test(node):
        return node
    for child in node.get("children", []):
        found = find_node(child, test)
        if found:
            return found
    return None


def test_launch_answers_on_a_free_port_with_a_fresh_token(designer):
    assert designer.url.startswith("http://127.0.0.1:") and not designer.url.endswith(":8377")
    output = designer.output()
    assert "dorvik-run: token " in output
    assert designer.ping()["application"] == "designer"
    assert designer.running()


def test_main_window_its_widget_box_and_picture(designer):
    [main] = [form for form in designer.forms() if form["class"].endswith("MainWindow")]
    assert designer.ping()["mainForm"] == main["name"]
    tree = designer.components(main["path"])["forms"][0]
    assert find_node(tree, lambda node: node["class"].endswith("::WidgetBox")), "the widget box"
    bounds = designer.window(main["path"])["bounds"]
    assert png_size(designer.screenshot(main["path"])) == (bounds["width"], bounds["height"])


def test_the_start_dialog_closes_through_the_ref_of_its_button(designer):
    designer.wait("NewForm", state="visible", timeout=20000)
    [close] = [match for match in designer.find("Close", role="button") if "NewForm" in match["form"]]
    ref = close["line"].rsplit("[ref=", 1)[1].rstrip("]")
    designer.click(ref=ref)
    assert designer.wait("NewForm", state="gone", timeout=10000)["met"] is True


def test_the_released_directory_reads_and_refuses_changes(designer):
    listing = designer.directory(pattern="designer")
    assert [entry["name"] for entry in listing["entries"]] == ["designer"]
    assert designer.read_file("designer")[:4] == b"\x7fELF"
    with pytest.raises(dorvik.AgentError) as refused:
        designer.write_file("note.txt", "written by a test")
    assert (refused.value.status, refused.value.message) == (405, "Information only: PUT /file would change something.")


def test_a_program_that_cannot_start_is_reported_with_its_output(probe_env):
    with pytest.raises(dorvik.LaunchError) as failed:
        with dorvik.launch("/nonexistent/program", env=probe_env):
            pass
    assert "the program ended with 127 before its agent answered" in str(failed.value)
    assert "dorvik-run: cannot start /nonexistent/program" in str(failed.value)
