"""Reading C++ sources without a compiler, for the checks of scripts/:
comments and literals blanked out, and the functions a file defines with
their lines, their headers and their bodies.

A brace opens a function when what stands before it, since the last brace
or semicolon outside a function, has a parameter list and is neither a
namespace, a class nor an initializer (`= {`), or when it ends with a
lambda's captures and parameters (`= [] {`, `[](int a) {` in a table) that
no function holds. Lambdas and local classes inside a function count as
part of the function that holds them.
"""

import dataclasses
import re


def blanked(text):
    """The text with comments, string and character literals blanked, line
    ends kept, so that braces and semicolons in them do not count."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not text[i - 1].isalnum()):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            end = text.find(")" + m.group(1) + '"', i) if m else -1
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c in "\"'":
            # A digit separator (1'000) is no literal.
            if c == "'" and i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum():
                out.append(c)
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + " " * (min(j, n) - i - 1) + (c if j < n else ""))
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


KEYWORDS = {"if", "for", "while", "switch", "catch", "return", "sizeof", "decltype", "alignof",
            "static_assert", "noexcept", "requires"}


def function_name(header):
    """The name of the function that `header` begins, or None when it is no
    function's."""
    text = " ".join(header.split())
    if not text or re.search(r"\b(namespace|class|struct|union|enum)\b", text.split("(")[0]):
        return None
    if "(" not in text or re.search(r"=\s*(\[|$)", text.split("(")[0]) or text.endswith("="):
        return None
    if re.search(r"(^|[^=!<>])=([^=]|$)", text.split("(")[0]):
        return None
    m = re.match(r"(.*?)(operator\s*(?:\(\)|[^\s(]+)|~?[A-Za-z_]\w*)\s*\(", text)
    if not m or m.group(2) in KEYWORDS:
        return None
    scope = re.search(r"((?:\w+::)*)$", m.group(1).rstrip())
    return (scope.group(1) if scope else "") + m.group(2)


# The start of a lambda: its captures, its parameters, its specifiers and
# return type, just before its body's brace.
LAMBDA = re.compile(r"\[[^\[\]]*\]\s*(?:\((?:[^()]|\([^()]*\))*\))?"
                    r"(?:\s*(?:mutable|constexpr|consteval|noexcept|->\s*[\w:<>,&*\s]+?))*\s*$")


def lambda_name(header):
    """"NAME (lambda)" for a lambda that `header` ends with, NAME being the
    variable it initializes where there is one; None when it ends with no
    lambda."""
    text = " ".join(header.split())
    if not LAMBDA.search(text):
        return None
    holder = re.search(r"(\w+)\s*(?:\[[^\]]*\])?\s*=\s*\[[^\[\]]*\][^=]*$", text)
    return (holder.group(1) + " " if holder else "") + "(lambda)"


@dataclasses.dataclass
class Function:
    name: str
    # The line of its name (1-based), and its length in lines from there to
    # its closing brace.
    line: int
    lines: int
    # What stands before its body since the last brace or semicolon, and
    # its body between the braces, both blanked.
    header: str
    body: str


def functions_of_text(text):
    """Each function defined in the (blanked) text: functions, and lambdas
    that no function holds (at namespace or class scope, in a table's
    initializer). A lambda or local class inside a function is part of it."""
    found = []
    # Each open brace: the function it opened (None for other braces).
    stack = []
    header_start = 0
    depth_in_function = 0
    for i, c in enumerate(text):
        if c not in "{};":
            continue
        if depth_in_function:
            if c == "{":
                depth_in_function += 1
            elif c == "}":
                depth_in_function -= 1
                if depth_in_function == 0:
                    opened = stack.pop()
                    opened.lines = text.count("\n", 0, i) + 2 - opened.line
                    opened.body = text[opened.body:i]
                    found.append(opened)
                    header_start = i + 1
            continue
        if c == "{":
            header = text[header_start:i]
            name = function_name(header)
            where = header.find(name.split("::")[-1]) if name else -1
            if not name:
                name = lambda_name(header)
                where = header.rfind("[")
            if name:
                line = text.count("\n", 0, header_start + where) + 1
                stack.append(Function(name, line, 0, header, i + 1))
                depth_in_function = 1
            else:
                stack.append(None)
            header_start = i + 1
        elif c == "}":
            if stack:
                stack.pop()
            header_start = i + 1
        else:
            header_start = i + 1
    return found


def functions(path):
    """Each function defined in the C++ file at `path` (functions_of_text)."""
    with open(path, encoding="utf-8", errors="replace") as f:
        return functions_of_text(blanked(f.read()))
