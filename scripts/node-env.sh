# Sourced by the scripts: Node.js 20.19 or newer for the pages' tools (Vite, ESLint and
# playwright-core ask for it). Debian 12's own is 18: scripts/install-deps.sh then puts one from
# the npm registry (the node-linux-* package, which ships the runtime) in .tools/node, and this
# puts it first on PATH.
_prismotron_node="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/.tools/node/node_modules/.bin"
if [ -x "$_prismotron_node/node" ]; then
  case ":$PATH:" in
    *":$_prismotron_node:"*) ;;
    *) export PATH="$_prismotron_node:$PATH" ;;
  esac
fi
unset _prismotron_node
