// The spectrum waterfall: 26 rows of 32 boxes, the newest row in front, older rows receding and
// darkening. A new row is taken from the store's spectrum at most every 45 ms. The scene draws
// on every display frame only while it is asked to run; otherwise it draws on demand.
import {
  Color,
  GridHelper,
  InstancedMesh,
  BoxGeometry,
  Matrix4,
  MeshBasicMaterial,
  PerspectiveCamera,
  Scene,
  Vector3,
  WebGLRenderer,
  Quaternion,
} from 'three';

export const ROWS = 26;
export const COLS = 32;
export const ROW_MS = 45;
export const FLOOR = 0.015;
const DEPTH = 5.6;
const WIDTH = 5.2;

// What the tests read: rows added and draws made by every live view.
export const waterfallStats = { rows: 0, draws: 0, newest: new Float32Array(COLS) };

export interface WaterfallInput {
  spectrum: number[];
  bass: number;
  started: boolean;
}

function columnColour(t: number): Color {
  const u = t / (COLS - 1);
  const cyan = new Color('#00f0ff');
  const pink = new Color('#ff2ec8');
  const violet = new Color('#b026ff');
  return u <= 0.5 ? cyan.lerp(pink, u / 0.5) : pink.clone().lerp(violet, (u - 0.5) / 0.5);
}

export class WaterfallView {
  private readonly renderer: WebGLRenderer;
  private readonly scene = new Scene();
  private readonly camera = new PerspectiveCamera(42, 1, 0.1, 100);
  private readonly mesh: InstancedMesh;
  private readonly rows = new Float32Array(ROWS * COLS).fill(FLOOR);
  private head = 0; // storage row of the newest row
  private lastRow = -Infinity;
  private frame: number | null = null;
  private readonly born = performance.now();
  private readonly matrix = new Matrix4();
  private readonly position = new Vector3();
  private readonly scale = new Vector3(1, 1, 1);
  private readonly turn = new Quaternion();
  private readonly resize: ResizeObserver;

  constructor(
    private readonly host: HTMLElement,
    private readonly read: () => WaterfallInput,
  ) {
    this.renderer = new WebGLRenderer({ antialias: true, alpha: true, powerPreference: 'low-power' });
    this.renderer.setClearColor(0x000000, 0);
    this.renderer.setPixelRatio(Math.min(1.5, Math.max(1, window.devicePixelRatio || 1)));
    host.appendChild(this.renderer.domElement);
    const box = new BoxGeometry(0.117, 1, 0.13353846153846152);
    this.mesh = new InstancedMesh(box, new MeshBasicMaterial({ color: 0xffffff }), ROWS * COLS);
    for (let r = 0; r < ROWS; r++) {
      const dark = 1 - (0.82 * r) / (ROWS - 1);
      for (let t = 0; t < COLS; t++) this.mesh.setColorAt(r * COLS + t, columnColour(t).multiplyScalar(dark));
    }
    this.scene.add(this.mesh);
    const grid = new GridHelper(8, 20, '#ff2ec8', '#3a1f55');
    grid.position.set(0, 0, -2.8);
    this.scene.add(grid);
    this.place();
    this.resize = new ResizeObserver(() => this.fit());
    this.resize.observe(host);
    this.fit();
  }

  // Runs the frame loop, or stops it.
  run(on: boolean): void {
    if (on && this.frame === null) {
      const step = (now: number) => {
        this.frame = requestAnimationFrame(step);
        this.tick(now);
      };
      this.frame = requestAnimationFrame(step);
    } else if (!on && this.frame !== null) {
      cancelAnimationFrame(this.frame);
      this.frame = null;
    }
  }

  // Audio went off: every column lies on the floor; one draw shows it when the view can be seen.
  flatten(draw: boolean): void {
    this.rows.fill(FLOOR);
    this.place();
    if (draw) this.draw();
  }

  dispose(): void {
    this.run(false);
    this.resize.disconnect();
    this.mesh.geometry.dispose();
    (this.mesh.material as MeshBasicMaterial).dispose();
    this.renderer.dispose();
    this.renderer.forceContextLoss();
    this.renderer.domElement.remove();
  }

  private tick(now: number): void {
    if (now - this.lastRow >= ROW_MS) {
      this.lastRow = now;
      this.addRow();
    }
    this.draw();
  }

  private addRow(): void {
    const { spectrum, started } = this.read();
    this.head = (this.head + ROWS - 1) % ROWS;
    const base = this.head * COLS;
    for (let t = 0; t < COLS; t++) {
      const v = started ? ((spectrum[2 * t] ?? 0) + (spectrum[2 * t + 1] ?? 0)) / 2 : 0;
      const value = Math.min(1, Math.max(FLOOR, Number.isFinite(v) ? v : 0));
      this.rows[base + t] = value;
      waterfallStats.newest[t] = value;
    }
    waterfallStats.rows++;
    this.place();
  }

  private place(): void {
    for (let r = 0; r < ROWS; r++) {
      const stored = ((this.head + r) % ROWS) * COLS;
      const z = -((r / (ROWS - 1)) * DEPTH);
      for (let t = 0; t < COLS; t++) {
        const h = 0.04 + 2.2 * this.rows[stored + t];
        this.position.set((t / (COLS - 1) - 0.5) * WIDTH, h / 2, z);
        this.scale.set(1, h, 1);
        this.mesh.setMatrixAt(r * COLS + t, this.matrix.compose(this.position, this.turn, this.scale));
      }
    }
    this.mesh.instanceMatrix.needsUpdate = true;
  }

  private draw(): void {
    const { bass, started } = this.read();
    const c = (performance.now() - this.born) / 1000;
    this.camera.position.set(0.9 * Math.sin(0.25 * c), 2.5 + 0.3 * (started ? bass : 0), 3.2);
    this.camera.lookAt(0, 0.35, -2.352);
    this.renderer.render(this.scene, this.camera);
    waterfallStats.draws++;
  }

  private fit(): void {
    const w = Math.max(1, this.host.clientWidth);
    const h = Math.max(1, this.host.clientHeight);
    this.renderer.setSize(w, h, false);
    this.camera.aspect = w / h;
    this.camera.updateProjectionMatrix();
  }
}
