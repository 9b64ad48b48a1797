import { mountPage } from '../shared/mount';
import '../remote/camera/registro';
import '../visual/media/cameraControle';
import '../shared/remote/participacao';
import { loadSavedShows } from '../shared/store';
import { DeskApp } from './DeskApp';

loadSavedShows();
mountPage(<DeskApp />);
