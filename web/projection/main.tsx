import { mountPage } from '../shared/mount';
import { installPageWiring } from '../wiring/installPage';
import { loadSavedShows } from '../shared/store';
import { applyPageAddress, ProjectionApp } from './ProjectionApp';

installPageWiring();
loadSavedShows();
applyPageAddress(location.search);
mountPage(<ProjectionApp />);
