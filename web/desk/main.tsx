import { mountPage } from '../shared/mount';
import { installPageWiring } from '../wiring/installPage';
import { loadSavedShows } from '../shared/store';
import { DeskApp } from './DeskApp';

installPageWiring();
loadSavedShows();
mountPage(<DeskApp />);
