#!/usr/bin/env python3
"""Writes the manual pages of chanfold-cli and Chanfold and the bash completion of
chanfold-cli from the option tables the two programs print (--option-table), so
the pages and the completion list exactly the options the parsers accept.

usage: write-manuals.py CLI_TABLE APP_TABLE MAN_FOLDER DATE OUTPUT_FOLDER
"""

import json
import re
import sys
from pathlib import Path


# --- roff ---------------------------------------------------------------------

def roff(text):
    """Text for a roff line: backslashes and minus signs escaped, and no line
    that starts with a control character."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "\\&" + text if text[:1] in (".", "'") else text


def sentence(text):
    text = text.strip()
    text = text[:1].upper() + text[1:]
    return text if text.endswith((".", "!", "?")) else text + "."


def check_text(check):
    """What a CLI11 check accepts, in words."""
    if m := re.fullmatch(r"\w+ in \[(.+) - (.+)\]", check):
        return f"From {m.group(1)} to {m.group(2)}."
    if m := re.fullmatch(r"\{(.*)\}", check):
        return "One of " + ", ".join(m.group(1).split(",")) + "."
    if check == "DIR":
        return "An existing folder."
    if check == "FILE":
        return "An existing file."
    return sentence(check)


def value_name(option):
    return option["type"] or "VALUE"


def option_item(option):
    """One .TP entry: the option's names and value, then what it does."""
    if "positional" in option:
        head = "\\fI" + roff(option["positional"]) + "\\fR"
    else:
        names = ", ".join("\\fB" + roff(n) + "\\fR" for n in option["names"])
        head = names + (" \\fI" + roff(value_name(option)) + "\\fR" if option["takesValue"] else "")

    body = [sentence(option["description"])]
    body += [check_text(c) for c in option["checks"]]
    if "default" in option:
        body.append(f"Default: {option['default']}.")
    return [".TP", head, roff(" ".join(body))]


def synopsis_line(program, command, options):
    words = ["\\fB" + roff(program) + "\\fR"]
    if command:
        words.append("\\fB" + roff(command) + "\\fR")
    if any("positional" not in o for o in options):
        words.append("[\\fIOPTIONS\\fR]")
    for o in options:
        if "positional" in o:
            name = "\\fI" + roff(o["positional"]) + "\\fR"
            words.append(name if o["required"] else "[" + name + "]")
    return " ".join(words)


def operands_first(options):
    return sorted(options, key=lambda o: "positional" not in o)


def names_of(option):
    return option.get("positional") or " ".join(option["names"])


def cli_sections(table):
    """SYNOPSIS, COMMANDS and OPTIONS of a program with subcommands. Options that
    every command has are listed once; the others under the commands that have them."""
    program = table["name"]
    commands = table["subcommands"]
    top = table["options"]

    synopsis = []
    for command in commands:
        synopsis += [synopsis_line(program, command["name"], command["options"]), ".br"]
    synopsis.append("\\fB" + roff(program) + "\\fR " + " | ".join("\\fB" + roff(o["names"][-1]) + "\\fR" for o in top))

    listing = []
    for command in commands:
        listing += [".TP", "\\fB" + roff(command["name"]) + "\\fR", roff(sentence(command["description"]))]

    # Shared: the same option, described and checked alike, in every command (one
    # name may take different values in different commands).
    shared = [o for o in commands[0]["options"] if all(o in c["options"] for c in commands)] if commands else []
    shared_names = {names_of(o) for o in shared} | {names_of(o) for o in top}

    options = []
    top_names = {names_of(t) for t in top}
    for option in operands_first(top + [o for o in shared if names_of(o) not in top_names]):
        options += option_item(option)
    for command in commands:
        own = [o for o in command["options"] if names_of(o) not in shared_names]
        if own:
            options += [".SS " + roff("Options of " + command["name"] + " only")]
            for option in operands_first(own):
                options += option_item(option)

    return synopsis, listing, options


def app_sections(table):
    synopsis = [synopsis_line(table["name"], None, table["options"])]
    options = []
    for option in operands_first(table["options"]):
        options += option_item(option)
    return synopsis, options


def settings_section(cli_table):
    """The run settings the window keeps, by the command-line option that sets each."""
    seen, lines = set(), []
    for command in cli_table["subcommands"]:
        for option in command["options"]:
            if "settingKeys" in option and names_of(option) not in seen:
                seen.add(names_of(option))
                keys = ", ".join("\\fB" + roff(k) + "\\fR" for k in option["settingKeys"])
                head = "\\fB" + roff(option["names"][-1]) + "\\fR"
                lines += [".TP", head, keys + ": " + roff(sentence(option["description"]))]
    return lines


def fill(template, version, date, **sections):
    text = template.replace("@VERSION@", version).replace("@DATE@", date)
    for name, lines in sections.items():
        text = text.replace("@" + name.upper() + "@", "\n".join(lines))
    leftover = re.search(r"@[A-Z]+@", text)
    if leftover:
        sys.exit(f"write-manuals.py: nothing fills {leftover.group(0)}")
    return text


# --- bash completion ------------------------------------------------------------

def shell_words(words):
    for w in words:
        if not re.fullmatch(r"[A-Za-z0-9_.,:/+=-]+", w):
            sys.exit(f"write-manuals.py: {w!r} cannot stand in the completion unquoted")
    return " ".join(words)


def value_completion(option):
    """How the value of an option is completed: its choices, folders, files or nothing."""
    for check in option["checks"]:
        if m := re.fullmatch(r"\{(.*)\}", check):
            return "COMPREPLY=($(compgen -W '" + shell_words(m.group(1).split(",")) + "' -- \"$cur\"))"
        if check == "DIR":
            return "_filedir -d"
        if check == "FILE":
            return "_filedir"
    if option["type"] in ("INT", "UINT", "FLOAT", "NUMBER"):
        return ":"  # a number: nothing to offer
    if "DIR" in value_name(option) or re.search(r"-dir$", option["names"][-1] if option["names"] else ""):
        return "_filedir -d"
    return "_filedir"


def completion(table):
    program = table["name"]
    function = "_" + re.sub(r"\W", "_", program)
    commands = table["subcommands"]
    top_words = [c["name"] for c in commands] + [n for o in table["options"] for n in o["names"]]

    cases, words = [], []
    for command in commands:
        name = command["name"]
        flags = [n for o in command["options"] if "positional" not in o for n in o["names"]]
        words.append(f"        {name}) options='{shell_words(flags)}' ;;")
        for option in command["options"]:
            if option["takesValue"] and "positional" not in option:
                patterns = "|".join(f"{name}:{n}" for n in option["names"])
                cases.append(f"        {patterns}) {value_completion(option)}; return ;;")

    positional = {c["name"]: next((o for o in c["options"] if "positional" in o), None) for c in commands}
    operand = []
    for name, option in positional.items():
        if option is not None:
            operand.append(f"        {name}) {value_completion(option)} ;;")

    return "\n".join([
        f"# bash completion for {program}, written by the build from its option table.",
        "",
        f"{function}()",
        "{",
        "    local cur prev words cword",
        "    _init_completion || return",
        "",
        "    local command='' i",
        "    for ((i = 1; i < cword; i++)); do",
        "        case ${words[i]} in",
        "            " + "|".join(c["name"] for c in commands) + ") command=${words[i]}; break ;;",
        "        esac",
        "    done",
        "",
        "    if [[ -z $command ]]; then",
        f"        COMPREPLY=($(compgen -W '{shell_words(top_words)}' -- \"$cur\"))",
        "        return",
        "    fi",
        "",
        "    case $command:$prev in",
        *cases,
        "    esac",
        "",
        "    if [[ $cur == -* ]]; then",
        "        local options",
        "        case $command in",
        *words,
        "        esac",
        "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))",
        "        return",
        "    fi",
        "",
        "    case $command in",
        *operand,
        "    esac",
        "}",
        "",
        f"complete -F {function} {program}",
        "",
    ])


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)

    cli_table = json.loads(Path(sys.argv[1]).read_text())
    app_table = json.loads(Path(sys.argv[2]).read_text())
    templates = Path(sys.argv[3])
    date = sys.argv[4]
    out = Path(sys.argv[5])
    out.mkdir(parents=True, exist_ok=True)

    synopsis, commands, options = cli_sections(cli_table)
    (out / "chanfold-cli.1").write_text(fill((templates / "chanfold-cli.1.in").read_text(), cli_table["version"],
                                             date, synopsis=synopsis, commands=commands, options=options))

    synopsis, options = app_sections(app_table)
    (out / "Chanfold.1").write_text(fill((templates / "Chanfold.1.in").read_text(), app_table["version"], date,
                                         synopsis=synopsis, options=options, settings=settings_section(cli_table)))

    (out / "chanfold-cli").write_text(completion(cli_table))


if __name__ == "__main__":
    main()
