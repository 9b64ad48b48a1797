// The desk's keyboard shortcuts. Keys typed into fields, chords with Ctrl/Alt/Meta, held-down
// repeats and IME composition never trigger anything; Space keeps its own meaning on controls
// that use it (buttons, check boxes, selects, panel headers).
import { useEffect } from 'react';
import { useStore } from '../../shared/store';
import { PRESETS } from '../../model/catalog';
import { toggleAudio } from '../panels/audio/toggleAudio';
import { tourRodando } from '../tour/tour';

export type Atalho =
  | { acao: 'audio' }
  | { acao: 'palco' }
  | { acao: 'sairPalco' }
  | { acao: 'paineis' }
  | { acao: 'keystone' }
  | { acao: 'legenda' }
  | { acao: 'efeito'; indice: number };

export interface TeclaLida {
  key: string;
  ctrlKey: boolean;
  altKey: boolean;
  metaKey: boolean;
  repeat: boolean;
  isComposing: boolean;
  keyCode?: number;
  target: EventTarget | null;
}

const CAMPOS_SEM_TEXTO = new Set(['range', 'checkbox', 'radio', 'button', 'submit', 'reset', 'color', 'file', 'image']);
const SPACE_PROPRIO = new Set(['checkbox', 'radio', 'button', 'submit', 'reset', 'color', 'file', 'image']);
const PAPEIS_COM_SPACE = new Set([
  'button',
  'checkbox',
  'switch',
  'radio',
  'tab',
  'option',
  'menuitem',
  'menuitemcheckbox',
  'menuitemradio',
  'combobox',
  'listbox',
  'slider',
]);

function elemento(t: EventTarget | null): HTMLElement | null {
  const el = t as HTMLElement | null;
  return el && typeof el.tagName === 'string' ? el : null;
}

/** A place where keys write text. */
function escrevendo(el: HTMLElement): boolean {
  if (el.isContentEditable || el.tagName === 'TEXTAREA') return true;
  return el.tagName === 'INPUT' && !CAMPOS_SEM_TEXTO.has((el as HTMLInputElement).type);
}

/** A control whose own behaviour answers Space. */
function usaSpace(el: HTMLElement): boolean {
  const tag = el.tagName;
  if (tag === 'BUTTON' || tag === 'SELECT' || tag === 'SUMMARY') return true;
  if (tag === 'INPUT' && SPACE_PROPRIO.has((el as HTMLInputElement).type)) return true;
  const role = el.getAttribute('role');
  return !!role && PAPEIS_COM_SPACE.has(role);
}

/** What a key press asks the desk to do, or null. */
export function atalhoPara(e: TeclaLida, palco: boolean, efeitos = PRESETS.length): Atalho | null {
  if (e.ctrlKey || e.altKey || e.metaKey || e.repeat || e.isComposing || e.keyCode === 229) return null;
  const el = elemento(e.target);
  if (e.key === 'Escape') return palco ? { acao: 'sairPalco' } : null;
  if (el && (escrevendo(el) || el.tagName === 'SELECT')) return null;
  if (e.key === ' ' || e.key === 'Spacebar') return el && usaSpace(el) ? null : { acao: 'audio' };
  switch (e.key.toLowerCase()) {
    case 'f':
      return { acao: 'palco' };
    case 'h':
      return { acao: 'paineis' };
    case 'k':
      return { acao: 'keystone' };
    case 'l':
      return { acao: 'legenda' };
  }
  if (/^[1-9]$/.test(e.key)) {
    const indice = Number(e.key) - 1;
    return indice < efeitos ? { acao: 'efeito', indice } : null;
  }
  return null;
}

function executar(a: Atalho): void {
  const s = useStore.getState();
  switch (a.acao) {
    case 'audio':
      return toggleAudio();
    case 'palco':
      return s.setFullscreen(!s.fullscreen);
    case 'sairPalco':
      return s.setFullscreen(false);
    case 'paineis':
      return s.setPanelCollapsed(!s.panelCollapsed);
    case 'keystone':
      return s.setKeystoneEnabled(!s.keystoneEnabled);
    case 'legenda':
      return s.setCaptionEnabled(!s.captionEnabled);
    case 'efeito':
      return s.setPreset(PRESETS[a.indice].id);
  }
}

export function useShortcuts(): void {
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (tourRodando()) return;
      const a = atalhoPara(e, useStore.getState().fullscreen);
      if (!a) return;
      // only Space has a default (scrolling) that the desk takes over
      if (a.acao === 'audio') e.preventDefault();
      executar(a);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);
}
