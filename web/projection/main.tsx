import { mountPage } from '../shared/mount';
import { installPageWiring } from '../wiring/installPage';
import { loadSavedShows } from '../shared/store';
import { aplicarEndereco, StageApp } from './ProjectionApp';

installPageWiring();
loadSavedShows();
aplicarEndereco(location.search);
mountPage(<StageApp />);
