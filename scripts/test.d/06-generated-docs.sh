#!/usr/bin/env bash
# The lists that scripts/generate-docs writes into the documents, against
# the programs: the generator runs on a copy of the documents (with the
# programs built in build-docs), and every document that it changes is named
# with its first line that differs; and the generator on a row added to each
# table, which must change every list in the documents. Two checks.
# Bound: 15 minutes.
set -euo pipefail
source "${BASH_SOURCE%/*}/report.bash"
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
mapfile -t documents < <(git ls-files README.md HACKING.md 'docs/*.6' 'docs/*.txt')
cp --parents -t "$copy" "${documents[@]}"
running "scripts/generate-docs"
if ! ./scripts/generate-docs --root "$copy"; then
  report 0 1
  exit 1
fi
stale=0
for document in "${documents[@]}"; do
  if ! cmp -s "$document" "$copy/$document"; then
    line=$( (cmp "$document" "$copy/$document" || true) | sed -E -n 's/.* line ([0-9]+).*/\1/p')
    echo "$document:$line is not what scripts/generate-docs writes:"
    echo "  checked in: $(sed -n "${line}p" "$document")"
    echo "  generated:  $(sed -n "${line}p" "$copy/$document")"
    stale=1
  fi
done
if ((stale)); then
  echo "run scripts/generate-docs and commit what it writes"
  report 0 1
  exit 1
fi
report 1 0
note "${#documents[@]} documents"

# The generator itself, on a row added to each table: every region of the
# documents must then change, or fail where its words are written by hand
# (a synopsis, a coverage's paragraph).
running "scripts/generate-docs on planted rows"
if python3 - <<'PY'; then
import copy
import importlib.machinery
import importlib.util
import sys

sys.dont_write_bytecode = True
loader = importlib.machinery.SourceFileLoader("generate_docs", "scripts/generate-docs")
generator = importlib.util.module_from_spec(importlib.util.spec_from_loader(loader.name, loader))
loader.exec_module(generator)
facts = generator.Facts("build-docs")
planted = copy.deepcopy(facts)
planted.letters += ["X"]
planted.names += ["Xtra"]
planted.choosing += ["X"]
planted.colours += ["olive"]
planted.engine_colours += ["player5"]
planted.engines += [("eternity", ["-file"], "", "  eternity: -file marine.wad")]
planted.commands += ["planted"]
planted.usage_options["planted"] = set()
for option, groups in planted.option_commands.items():
    if groups:
        groups[0] += ", planted"
missed = []
regions = 0
for name in generator.DOCUMENTS:
    with open(name, encoding="utf-8") as f:
        text = f.read()
    form = "roff" if name.endswith(".6") else "md" if name.endswith(".md") else "txt"
    region = generator.ROFF_REGION if form == "roff" else generator.MARKUP_REGION
    for match in region.finditer(text):
        regions += 1
        kinds, body = match.group(1), match.group(2)
        before, _ = generator.generate(kinds, body, facts, form, text)
        after, faults = generator.generate(kinds, body, planted, form, text)
        if after == before and not faults:
            missed.append(f"{name}:{text.count(chr(10), 0, match.start()) + 1}: {kinds}")
if missed or not regions:
    print("with a row added to each table, these regions stayed as they were:")
    print("\n".join(missed) or "(no region)")
    sys.exit(1)
print(f"{regions} regions")
PY
  report 1 0
else
  report 0 1
  exit 1
fi
