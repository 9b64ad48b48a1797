// The layer stack as a sortable list. Cards above the base move by their handle, with the pointer
// (a drag starts after 4 px) or the keyboard (Space/Enter picks up, arrows move, Space/Enter drops,
// Esc cancels). A drop asks the store to reorder; the renderer follows the store. What happens is
// read out to screen readers in Portuguese.
import {
  closestCenter,
  DndContext,
  KeyboardSensor,
  PointerSensor,
  useSensor,
  useSensors,
  type Announcements,
  type DragEndEvent,
  type Modifier,
  type ScreenReaderInstructions,
  type UniqueIdentifier,
} from '@dnd-kit/core';
import {
  SortableContext,
  sortableKeyboardCoordinates,
  useSortable,
  verticalListSortingStrategy,
} from '@dnd-kit/sortable';
import { CSS } from '@dnd-kit/utilities';
import { useRef, type CSSProperties, type ReactNode } from 'react';
import { useStore } from '../../shared/store';
import type { Layer } from '../../model/layers';
import { useMidia } from '../layout/useNarrowLayout';
import { useKeysInOrder } from './keyboardSorting';

export const SLOTS = ['BASE', 'L2', 'L3', 'L4'];

export const slotDe = (index: number): string => SLOTS[index] ?? `L${index + 1}`;

/** The cards only move up and down. */
const soVertical: Modifier = ({ transform }) => ({ ...transform, x: 0 });

const INSTRUCOES: ScreenReaderInstructions = {
  draggable:
    'Para reordenar a camada, aperte Espaço ou Enter, mova com as setas para cima e para baixo, ' +
    'aperte Espaço ou Enter de novo para soltar, ou Esc para cancelar.',
};

/** What is read out as a card is picked up, moved, dropped or put back. `ultimo` holds the slot last
 *  announced, so only a change of slot is read (the library also reports the card over its own
 *  place right after it is picked up). */
function anuncios(
  layers: readonly Layer[],
  nome: (l: Layer) => string,
  ultimo: { current: UniqueIdentifier | null },
): Announcements {
  const posicao = (id: UniqueIdentifier | undefined) => layers.findIndex((l) => l.id === id);
  const camada = (id: UniqueIdentifier) => {
    const i = posicao(id);
    return i < 0 ? 'Camada' : `Camada ${slotDe(i)}, ${nome(layers[i])},`;
  };
  return {
    onDragStart: ({ active }) => {
      ultimo.current = active.id;
      return `${camada(active.id)} pega. Posição ${slotDe(posicao(active.id))}.`;
    },
    onDragOver: ({ active, over }) => {
      const id = over?.id ?? null;
      if (id === ultimo.current) return undefined;
      ultimo.current = id;
      return id !== null
        ? `${camada(active.id)} na posição ${slotDe(posicao(id))}.`
        : `${camada(active.id)} fora da pilha.`;
    },
    onDragEnd: ({ active, over }) =>
      over
        ? `${camada(active.id)} solta na posição ${slotDe(posicao(over.id))}.`
        : `${camada(active.id)} solta no lugar de antes.`,
    onDragCancel: ({ active }) =>
      `Reordenação cancelada. ${camada(active.id)} voltou à posição ${slotDe(posicao(active.id))}.`,
  };
}

export function SortableLayers({
  layers,
  nome,
  children,
}: {
  layers: readonly Layer[];
  nome: (l: Layer) => string;
  children: ReactNode;
}) {
  const reorderLayers = useStore((s) => s.reorderLayers);
  const ultimo = useRef<UniqueIdentifier | null>(null);
  const sensors = useSensors(
    useSensor(PointerSensor, { activationConstraint: { distance: 4 } }),
    // The cards are tall and the column scrolls: when the next slot is out of view the sensor
    // scrolls the column under the held card instead of moving it. An instant scroll has landed
    // by the next key press; a smooth one leaves that press measuring cards still on their way.
    useSensor(KeyboardSensor, { coordinateGetter: sortableKeyboardCoordinates, scrollBehavior: 'auto' }),
  );
  const teclas = useKeysInOrder();
  const onDragEnd = (e: DragEndEvent) => {
    teclas.onDragEnd();
    if (e.over && e.active.id !== e.over.id) reorderLayers(String(e.active.id), String(e.over.id));
  };
  return (
    <DndContext
      sensors={sensors}
      collisionDetection={closestCenter}
      modifiers={[soVertical]}
      {...teclas}
      onDragEnd={onDragEnd}
      accessibility={{ announcements: anuncios(layers, nome, ultimo), screenReaderInstructions: INSTRUCOES }}
    >
      <SortableContext items={layers.slice(1).map((l) => l.id)} strategy={verticalListSortingStrategy}>
        {children}
      </SortableContext>
    </DndContext>
  );
}

/** What a card needs to be sortable: its node, its moving style, and its handle's props. The base
 *  card neither moves nor takes a card in its place. */
export function useCartaoOrdenavel(id: string, base: boolean) {
  // both halves spelled out: a plain `true` would still let cards be dropped on the base
  const reduzido = useMidia('(prefers-reduced-motion: reduce)');
  const { attributes, listeners, setNodeRef, setActivatorNodeRef, transform, transition, isDragging } = useSortable({
    id,
    disabled: { draggable: base, droppable: base },
    // cards make way at once when motion is to be kept down
    transition: reduzido ? null : undefined,
  });
  const style: CSSProperties = {
    transform: CSS.Translate.toString(transform),
    transition,
    position: 'relative',
    zIndex: isDragging ? 2 : undefined,
  };
  return { setNodeRef, style, isDragging, alca: { ref: setActivatorNodeRef, ...attributes, ...listeners } };
}
