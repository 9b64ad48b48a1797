// Keeps the phone's screen on while it streams. Browsers drop the lock whenever the page is
// hidden, so it is asked again each time the page becomes visible; a browser without the
// interface, or one that refuses, simply leaves the screen to its own timer.
interface Trava {
  released: boolean;
  release(): Promise<void>;
}

export class TelaAcesa {
  private trava: Trava | null = null;
  private querida = false;
  private readonly aoMostrar = () => {
    if (document.visibilityState === 'visible') void this.tentar();
  };

  constructor() {
    document.addEventListener('visibilitychange', this.aoMostrar);
  }

  pedir(): void {
    this.querida = true;
    void this.tentar();
  }

  soltar(): void {
    this.querida = false;
    const t = this.trava;
    this.trava = null;
    if (t) t.release().catch(() => {});
  }

  descartar(): void {
    this.soltar();
    document.removeEventListener('visibilitychange', this.aoMostrar);
  }

  /** Whether a lock is held right now. */
  get ativa(): boolean {
    return !!this.trava && !this.trava.released;
  }

  private async tentar(): Promise<void> {
    if (!this.querida || this.ativa) return;
    const api = (navigator as { wakeLock?: { request(tipo: 'screen'): Promise<Trava> } }).wakeLock;
    if (!api || typeof api.request !== 'function') return;
    try {
      const t = await api.request('screen');
      if (this.querida) this.trava = t;
      else t.release().catch(() => {});
    } catch {
      // refused (hidden page, battery saver, no permission): the screen follows its own timer
    }
  }
}
