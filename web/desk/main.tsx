import { mountPage } from '../shared/mount';
import { DeskApp } from './DeskApp';

mountPage(<DeskApp />);
