// While a card is held, each key waits until the sortable list has taken in the previous one.
// A key that makes the list scroll under the held card is seen by the list only once the
// browser's scroll event has been handled, and the list starts listening for keys only a moment
// after the pick-up; a key read in between measures stale positions or is lost (quick presses,
// auto-repeat, or a page busy drawing the picture). Keys pressed meanwhile are kept in order and
// played back one at a time.
import { useEffect, useState } from 'react';

/** Keys kept while waiting; more than this (a key held down for long) are dropped. */
const FILA_MAX = 8;
/** A key that changed nothing gives no sign of being taken in: wait this long at most. */
const ESPERA_MAX_MS = 250;

/** After the next frame's scroll events and a turn for the update they cause. */
const depoisDoQuadro = (f: () => void) => window.requestAnimationFrame(() => window.setTimeout(f, 0));

/** The waiting line for one sortable list: key listener and the list's drag callbacks. */
function criarFila() {
  const s = {
    ativo: false,
    /** a key went to the list and its effect has not shown yet */
    ocupado: false,
    /** the pick-up has not settled yet */
    iniciando: false,
    /** a kept key is about to be played */
    agendado: false,
    fila: [] as { key: string; code: string }[],
    repetidas: new WeakSet<Event>(),
    timer: 0,
    sessao: 0,
  };

  const armar = () => {
    s.ocupado = true;
    window.clearTimeout(s.timer);
    s.timer = window.setTimeout(liberar, ESPERA_MAX_MS);
  };

  /** The list has caught up: play the next kept key, if any. */
  function liberar() {
    if (!s.ocupado || s.iniciando) return;
    s.ocupado = false;
    window.clearTimeout(s.timer);
    if (!s.fila.length || s.agendado) return;
    s.agendado = true;
    const sessao = s.sessao;
    depoisDoQuadro(() => {
      s.agendado = false;
      const proxima = s.fila.shift();
      if (!s.ativo || s.sessao !== sessao || !proxima) return;
      const ev = new KeyboardEvent('keydown', { ...proxima, bubbles: true, cancelable: true });
      s.repetidas.add(ev);
      (document.activeElement ?? document.body).dispatchEvent(ev);
    });
  }

  const onKeyDown = (ev: KeyboardEvent) => {
    if (!s.ativo) return;
    if (s.repetidas.has(ev) || !(s.ocupado || s.agendado || s.fila.length)) return armar();
    ev.preventDefault();
    ev.stopImmediatePropagation();
    if (s.fila.length < FILA_MAX) s.fila.push({ key: ev.key, code: ev.code });
  };

  function fim() {
    s.ativo = s.ocupado = s.iniciando = false;
    s.fila = [];
    s.sessao++;
    window.clearTimeout(s.timer);
  }

  return {
    instalar: () => {
      window.addEventListener('keydown', onKeyDown, true);
      return () => {
        window.removeEventListener('keydown', onKeyDown, true);
        fim();
      };
    },
    callbacks: {
      onDragStart: () => {
        fim();
        s.ativo = s.ocupado = s.iniciando = true;
        const sessao = s.sessao;
        depoisDoQuadro(() => {
          if (s.sessao !== sessao) return;
          s.iniciando = false;
          liberar();
        });
      },
      // both follow the list's own update: a move, a scroll taken in, a new slot
      onDragMove: liberar,
      onDragOver: liberar,
      onDragEnd: fim,
      onDragCancel: fim,
    },
  };
}

/** Drag callbacks for a DndContext whose keys then reach it one at a time. */
export function useKeysInOrder() {
  const [fila] = useState(criarFila);
  useEffect(() => fila.instalar(), [fila]);
  return fila.callbacks;
}
