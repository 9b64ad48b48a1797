import { mountPage } from '../shared/mount';
import '../remote/camera/registro';
import '../visual/media/cameraControle';
import '../shared/remote/participacao';
import { loadSavedShows } from '../shared/store';
import { aplicarEndereco, StageApp } from './StageApp';

loadSavedShows();
aplicarEndereco(location.search);
mountPage(<StageApp />);
