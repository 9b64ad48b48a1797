// Looks shared by other operators, as the community service last listed them.
import type { SetFields } from './sliceTypes';

export interface CommunityState {
  community: unknown[];
  communityLoading: boolean;
}

export interface CommunityActions {
  setCommunity(list: unknown[]): void;
  setCommunityLoading(b: boolean): void;
}

export function initialCommunityState(): CommunityState {
  return { community: [], communityLoading: false };
}

export function communitySlice(set: SetFields<CommunityState>): CommunityActions {
  return {
    setCommunity: (list) => set({ community: list }),
    setCommunityLoading: (b) => set({ communityLoading: b }),
  };
}
