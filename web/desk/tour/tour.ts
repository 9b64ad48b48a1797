// The guided tour: seven stops over the desk, shown by itself on the first visit and from the
// "Tour" button at any time. Stage mode and the tour never share the screen.
import { driver, type Driver, type DriveStep } from 'driver.js';
import 'driver.js/dist/driver.css';
import { useStore } from '../../shared/store';
import { tourSteps } from './steps';
import './tour.css';

export const TOUR_VISTO_KEY = 'prismotron:tour-visto';

let atual: Driver | null = null;

function marcarVisto(): void {
  try {
    localStorage.setItem(TOUR_VISTO_KEY, '1');
  } catch {
    // storage refused: the tour may show again next time, nothing else depends on it
  }
}

export function tourVisto(): boolean {
  try {
    return localStorage.getItem(TOUR_VISTO_KEY) !== null;
  } catch {
    return true;
  }
}

function movimentoReduzido(): boolean {
  return typeof matchMedia === 'function' && matchMedia('(prefers-reduced-motion: reduce)').matches;
}

function passos(): DriveStep[] {
  return tourSteps().map((p, i) => ({
    element: p.ancora ? `[data-tour="${p.ancora}"]` : undefined,
    popover: {
      title: p.titulo,
      description: p.texto,
      ...(i === 0 ? { showButtons: ['next', 'close'] as const } : {}),
    },
  })) as DriveStep[];
}

/** Whether the tour is on screen: the desk's shortcuts keep still meanwhile. */
export function tourRodando(): boolean {
  return !!atual?.isActive();
}

export function encerrarTour(): void {
  const d = atual;
  atual = null;
  d?.destroy();
}

export function iniciarTour(): void {
  marcarVisto();
  const store = useStore.getState();
  if (store.fullscreen) return;
  encerrarTour();
  store.setPanelCollapsed(false);
  const d = driver({
    steps: passos(),
    showProgress: true,
    progressText: '{{current}} de {{total}}',
    nextBtnText: 'Próximo',
    prevBtnText: 'Voltar',
    doneBtnText: 'Tocar',
    overlayOpacity: 0.6,
    stagePadding: 6,
    stageRadius: 12,
    animate: !movimentoReduzido(),
    smoothScroll: false,
    popoverClass: 'tour-prismotron',
  });
  atual = d;
  d.drive();
}

/** The first visit's tour, unless the page is driven by automation or already showed it. */
export function tourAutomatico(): void {
  if (tourVisto() || navigator.webdriver) return;
  iniciarTour();
}

// Stage mode, however it is entered (key, button, a phone), ends a running tour.
useStore.subscribe((s, antes) => {
  if (s.fullscreen && !antes.fullscreen) encerrarTour();
});
