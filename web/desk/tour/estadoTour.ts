// Whether the guided tour is on screen: shortcuts keep still while it runs.
import { create } from 'zustand';

export const useTourRodando = create<{ rodando: boolean }>()(() => ({ rodando: false }));
