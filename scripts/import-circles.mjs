#!/usr/bin/env node
// Lists the import circles among the pages' modules: groups of files that reach each other
// through their imports. A circle means no file of it can be read or tested without the others,
// so type-only imports count too; `--runtime` leaves them out (the compiler erases them) to show
// the circles that also decide the order modules are loaded in.
//   node scripts/import-circles.mjs              circles under web/, exit 1 when there is one
//   node scripts/import-circles.mjs --runtime DIR   run-time imports only, under DIR
import { readdirSync, readFileSync, statSync, existsSync } from 'node:fs';
import { join, dirname, resolve, relative } from 'node:path';
import ts from 'typescript';

const args = process.argv.slice(2);
const runtimeOnly = args.includes('--runtime');
const root = resolve(args.find((a) => !a.startsWith('--')) ?? 'web');

function sources(dir, out = []) {
  for (const name of readdirSync(dir)) {
    const path = join(dir, name);
    if (name === 'node_modules' || name === 'public') continue;
    if (statSync(path).isDirectory()) sources(path, out);
    else if (/\.tsx?$/.test(name) && !name.endsWith('.d.ts')) out.push(path);
  }
  return out;
}

// A relative specifier to the file it names, the way the bundler resolves it.
function resolveSpecifier(from, specifier) {
  if (!specifier.startsWith('.')) return null;
  const base = resolve(dirname(from), specifier.split('?')[0]);
  for (const candidate of [base, `${base}.ts`, `${base}.tsx`, join(base, 'index.ts'), join(base, 'index.tsx')]) {
    if (/\.tsx?$/.test(candidate) && existsSync(candidate)) return candidate;
  }
  return null;
}

// The relative specifiers of the files a one-folder pattern such as './effects/*.ts' matches.
function globbed(from, pattern) {
  const slash = pattern.lastIndexOf('/');
  const dir = resolve(dirname(from), pattern.slice(0, slash));
  const name = new RegExp(
    `^${pattern
      .slice(slash + 1)
      .replace(/[.]/g, '\\.')
      .replace(/\*/g, '[^/]*')}$`,
  );
  if (!existsSync(dir)) return [];
  return readdirSync(dir)
    .filter((f) => name.test(f))
    .map((f) => `./${relative(dirname(from), join(dir, f))}`.replace(/^\.\/\.\.\//, '../'));
}

// The file's import and re-export specifiers; with --runtime, only those that survive
// compilation (a declaration whose every name is a type is erased).
function specifiers(path) {
  const file = ts.createSourceFile(path, readFileSync(path, 'utf8'), ts.ScriptTarget.Latest, true);
  const found = [];
  for (const node of file.statements) {
    if (ts.isImportDeclaration(node)) {
      const clause = node.importClause;
      if (clause?.isTypeOnly && runtimeOnly) continue;
      const named = clause?.namedBindings;
      const onlyTypes =
        clause &&
        !clause.name &&
        named &&
        ts.isNamedImports(named) &&
        named.elements.length > 0 &&
        named.elements.every((e) => e.isTypeOnly);
      if (!onlyTypes || !runtimeOnly) found.push(node.moduleSpecifier.text);
    } else if (ts.isExportDeclaration(node) && node.moduleSpecifier) {
      if (node.isTypeOnly && runtimeOnly) continue;
      const named = node.exportClause;
      const onlyTypes = named && ts.isNamedExports(named) && named.elements.every((e) => e.isTypeOnly);
      if (!onlyTypes || !runtimeOnly) found.push(node.moduleSpecifier.text);
    }
  }
  // `import('./x')` loads later but still ties the two files together; so does the bundler's
  // `import.meta.glob('./dir/*.ts')`, which imports every file its pattern matches.
  const dynamic = (node) => {
    if (ts.isCallExpression(node)) {
      const [arg] = node.arguments;
      const literal = arg && ts.isStringLiteralLike(arg) ? arg.text : null;
      if (literal && node.expression.kind === ts.SyntaxKind.ImportKeyword) found.push(literal);
      if (literal && node.expression.getText(file) === 'import.meta.glob') found.push(...globbed(path, literal));
    }
    ts.forEachChild(node, dynamic);
  };
  dynamic(file);
  return found;
}

const files = sources(root);
const edges = new Map();
for (const file of files) {
  const targets = specifiers(file)
    .map((s) => resolveSpecifier(file, s))
    .filter((t) => t && t !== file);
  edges.set(file, [...new Set(targets)]);
}

// Tarjan's strongly connected components: each component of more than one file is a circle.
let index = 0;
const stack = [];
const meta = new Map();
const circles = [];
function visit(v) {
  meta.set(v, { index, low: index, onStack: true });
  index++;
  stack.push(v);
  for (const w of edges.get(v) ?? []) {
    if (!meta.has(w)) {
      visit(w);
      meta.get(v).low = Math.min(meta.get(v).low, meta.get(w).low);
    } else if (meta.get(w).onStack) {
      meta.get(v).low = Math.min(meta.get(v).low, meta.get(w).index);
    }
  }
  if (meta.get(v).low === meta.get(v).index) {
    const group = [];
    let w;
    do {
      w = stack.pop();
      meta.get(w).onStack = false;
      group.push(w);
    } while (w !== v);
    if (group.length > 1) circles.push(group);
  }
}
for (const file of files) if (!meta.has(file)) visit(file);

const show = (p) => relative(process.cwd(), p);
for (const group of circles) {
  console.log(`circle of ${group.length} files:`);
  for (const file of group.sort()) console.log(`  ${show(file)}`);
}
console.log(
  `${files.length} files, ${circles.length} import circle(s)${runtimeOnly ? ' through run-time imports' : ''}`,
);
process.exit(circles.length ? 1 : 0);
