import { mountPage } from '../shared/mount';
import { RemoteApp } from './RemoteApp';
import './remote.css';

mountPage(<RemoteApp />);
