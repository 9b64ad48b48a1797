import { mountPage } from '../shared/mount';
import { loadSavedShows } from '../shared/store';
import { DeskApp } from './DeskApp';

loadSavedShows();
mountPage(<DeskApp />);
